#!/usr/bin/env bash
# rigset-cli stands beside the main window, not on it: its sources include
# nothing from app/, and the program loads no Qt Widgets (nor Qt Gui).
# Usage: layering_check.sh SOURCE_DIR PROGRAM
set -euo pipefail
source_dir=$1
program=$2
status=0
if grep -rn --include='*.cpp' --include='*.h' '#include "app/' "$source_dir/cli"; then
  echo "cli/ includes the files above from app/"
  status=1
fi
if ldd "$program" | grep -Ei 'libQt6(Widgets|Gui)'; then
  echo "$program loads the Qt libraries above"
  status=1
fi
exit $status
