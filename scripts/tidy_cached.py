#!/usr/bin/env python3
"""Runs clang-tidy over the files of a compile database whose path matches a
regex, skipping each file whose exact input was analysed clean before.

The key of a file is the hash of everything that decides the analyser's
result: clang-tidy's version, the root .clang-tidy, the compile command and
the file as clang preprocesses it (every header it reads, with its contents
and line markers). The tree's root is replaced by a placeholder in all of
them, so a clone of the same tree in another folder finds the same keys. Only
clean results are kept (an empty file named by the key under the cache
folder); a file with findings is analysed again on every run.

A file compiled into several targets is analysed once: the commands of the
files analysed stand in a compile database of the analyser's own, in the
folder "tidy" of the build. A batch of the build (a generated file that only
includes several sources of a target, cmake/Unity.cmake) stands in it as
the sources it includes, each with the batch's command.

Usage: tidy_cached.py <build dir> <path regex> <cache dir> <jobs>
Exit status 1 when any file has findings.
"""

import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXTRA_ARGS = ["-Wno-unknown-warning-option"]  # as the root .clang-tidy adds


def neutral(data: bytes) -> bytes:
    return data.replace(ROOT.encode(), b"@ROOT@")


def preprocess_args(entry):
    """The entry's compile command turned into a clang preprocessor run to
    standard output."""
    args = entry["arguments"]
    out = ["clang++"]
    skip = False
    for a in args[1:]:
        if skip:
            skip = False
            continue
        if a == "-o":
            skip = True
            continue
        if a == "-c":
            continue
        out.append(a)
    return args, out + EXTRA_ARGS + ["-E", "-o", "-"]


def key_of(entry, salt):
    args, pp = preprocess_args(entry)
    run = subprocess.run(pp, cwd=entry["directory"], capture_output=True)
    if run.returncode != 0:
        return None  # clang-tidy reports the error itself
    h = hashlib.sha256(salt)
    h.update(neutral("\0".join(args).encode()))
    h.update(b"\0")
    h.update(neutral(run.stdout))
    return h.hexdigest()


def check(entry, build_dir, cache_dir, salt):
    key = key_of(entry, salt)
    if key and os.path.exists(os.path.join(cache_dir, key)):
        return entry["file"], True, True, ""
    run = subprocess.run(["clang-tidy", "-p", build_dir, "--quiet", entry["file"]],
                         capture_output=True, text=True)
    text = run.stdout + run.stderr
    clean = run.returncode == 0 and not re.search(r"(warning|error):", text)
    if clean and key:
        with open(os.path.join(cache_dir, key), "w", encoding="utf-8"):
            pass
    return entry["file"], clean, False, text


UNITY = re.compile(r"/rigset_unity/[^/]+/unity_[0-9]+\.cpp$")


def with_arguments(entry):
    entry = dict(entry)
    entry["arguments"] = entry.pop("arguments", None) or shlex.split(entry.pop("command"))
    return entry


def sources_of(entry):
    """The entry itself, or, for a batch, one entry per source it includes
    (named relative to the tree's root)."""
    entry = with_arguments(entry)
    if not UNITY.search(entry["file"]):
        return [entry]
    with open(entry["file"], encoding="utf-8") as f:
        included = re.findall(r'^#include "(.+)"$', f.read(), re.MULTILINE)
    out = []
    for name in included:
        source = os.path.join(ROOT, name)
        one = dict(entry)
        one["file"] = source
        one["arguments"] = [source if a == entry["file"] else a for a in entry["arguments"]]
        out.append(one)
    return out


def main():
    build_dir, pattern, cache_dir, jobs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    os.makedirs(cache_dir, exist_ok=True)
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
        entries = [s for e in json.load(f) for s in sources_of(e) if re.search(pattern, s["file"])]
    # A file compiled into several targets is analysed once, with the
    # command of the first.
    once = []
    files = set()
    for e in entries:
        if e["file"] in files:
            continue
        files.add(e["file"])
        once.append(e)
    entries = once
    tidy_dir = os.path.join(build_dir, "tidy")
    os.makedirs(tidy_dir, exist_ok=True)
    with open(os.path.join(tidy_dir, "compile_commands.json"), "w", encoding="utf-8") as f:
        json.dump(entries, f)
    version = subprocess.run(["clang-tidy", "--version"], capture_output=True, check=True).stdout
    with open(os.path.join(ROOT, ".clang-tidy"), "rb") as f:
        salt = version + b"\0" + f.read() + b"\0"

    findings = []
    reused = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for file, clean, cached, text in pool.map(lambda e: check(e, tidy_dir, cache_dir, salt), entries):
            reused += cached
            if not clean:
                findings.append((file, text))
    for file, text in findings:
        lines = [l for l in text.splitlines() if re.search(r"(warning|error):", l)
                 and "warnings generated" not in l]
        print("\n".join(lines) if lines else text)
    print(f"clang-tidy: {len(entries)} files ({reused} unchanged since a clean run), "
          f"{len(findings)} with findings")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
