#!/usr/bin/env python3
"""scripts/fuzz refuses what names no target before it builds, runs or makes
anything, and its list of targets is the one the build makes."""
import argparse
import os
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    arguments = parser.parse_args()
    script = os.path.join(arguments.source, "scripts", "fuzz")
    targets = sorted(name[:-4] for name in os.listdir(os.path.join(arguments.source, "fuzz", "targets"))
                     if name.endswith(".cpp"))
    faults = []

    # The built targets are the listed ones (the host build makes them).
    for target in targets:
        if not os.path.exists(os.path.join(arguments.build, "fuzz", f"fuzz_{target}")):
            faults.append(f"fuzz/targets/{target}.cpp has no fuzz_{target} in the build")

    # arguments, exit code, texts standard error must hold, folders that must not appear
    refusals = [
        (["--host", "1", "bvdtt"], 2, ['no fuzz target "bvdtt"'], ["bvdtt"]),
        (["1", "bvdt", "nosuch"], 2, ['no fuzz target "nosuch"'], ["nosuch"]),
        (["1", "bvdt nrx_image"], 2, ['no fuzz target "bvdt nrx_image"'], ["bvdt nrx_image"]),
        (["1", ""], 2, ['no fuzz target ""'], []),
        (["soon"], 2, ['SECONDS must be a whole number from 1, not "soon"', "usage: scripts/fuzz"], []),
        (["--host", "0", "bvdt"], 2, ['SECONDS must be a whole number from 1, not "0"'], []),
    ]
    work_folders = [os.path.join(arguments.source, "build", "fuzz"),
                    os.path.join(arguments.source, "build", "host", "fuzz-run")]
    for words, code, texts, names in refusals:
        before = {folder: os.path.exists(folder) for folder in work_folders}
        result = subprocess.run([script] + words, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                timeout=60)
        shown = f"scripts/fuzz {words}"
        if result.returncode != code:
            faults.append(f"{shown}: exit {result.returncode}, expected {code}; stderr: {result.stderr}")
        for text in texts:
            if text not in result.stderr:
                faults.append(f"{shown}: stderr lacks {text!r}: {result.stderr}")
        if "no fuzz target" in texts[0] and any(f"\n  {t}\n" not in result.stderr + "\n" for t in targets):
            faults.append(f"{shown}: stderr does not list every target: {result.stderr}")
        if result.stdout:
            faults.append(f"{shown}: printed to standard output: {result.stdout}")
        for folder in work_folders:
            if not before[folder] and os.path.exists(folder):
                faults.append(f"{shown}: made {folder}")
            for kind in ("corpus", "findings"):
                for name in names:
                    if os.path.exists(os.path.join(folder, kind, name)):
                        faults.append(f"{shown}: made {os.path.join(folder, kind, name)}")
            for name in names:
                if os.path.exists(os.path.join(folder, "logs", name + ".log")):
                    faults.append(f"{shown}: wrote a log for {name}")

    help_run = subprocess.run([script, "-h"], stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
    listed = [line.strip() for line in help_run.stdout.splitlines() if line.startswith("  ")]
    if help_run.returncode != 0 or listed != targets:
        faults.append(f"scripts/fuzz -h: exit {help_run.returncode}, lists {listed}, expected {targets}")

    for fault in faults:
        print(f"FAULT {fault}")
    print(f"{len(refusals) + 2} checks, {len(faults)} fault(s)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
