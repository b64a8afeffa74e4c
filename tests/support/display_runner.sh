# Sourced by the display runners (real_display.sh, wayland_display.sh): a
# private folder `work` (mode 0700) and the array `pids` of the processes the
# runner starts, all ended and the folder removed when the runner exits.
work=$(mktemp -d)
chmod 700 "$work"
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

#   start_xvfb WIDTHxHEIGHT
# Starts an Xvfb server of that screen size on a free display number, its
# log in `work`, and sets `xvfb_number` once it accepts clients. Fails with
# the server's log when it does not start.
start_xvfb() {
  local geometry=$1
  # The server writes its display number to the pipe once it accepts clients.
  mkfifo "$work/display"
  Xvfb -displayfd 3 -screen 0 "${geometry}x24" -nolisten tcp -noreset \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  if ! read -r -t 60 xvfb_number <"$work/display"; then
    echo "${0##*/}: Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
}
