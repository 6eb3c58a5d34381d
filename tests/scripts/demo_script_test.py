#!/usr/bin/env python3
"""scripts/demo refuses an option left without its value, naming it, before it
writes anything, and speaks only of words the user gave: not of the options it
adds itself (--default-key without a terminal, --capsule's slots)."""
import argparse
import os
import re
import subprocess
import sys
import tempfile


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--tools", required=True, help="the folder of trevok-sim and trevok-sample-rom")
    arguments = parser.parse_args()
    script = os.path.join(arguments.source, "scripts", "demo")
    help_text = subprocess.run([os.path.join(arguments.tools, "trevok-sim"), "--help"], capture_output=True,
                               text=True, timeout=60).stdout
    valued = re.findall(r"^  (--[a-z-]+) ([A-Z][A-Z=]*) ", help_text, re.MULTILINE)
    faults = []
    if len(valued) < 5:
        faults.append(f"trevok-sim --help lists only {valued} as taking a value")

    # arguments, texts standard error must hold; every one exits 2 and writes nothing.
    refusals = [([option], [f"scripts/demo: {option} needs {value}\n"]) for option, value in valued]
    refusals += [
        (["--quiet", "--board"], ["--board needs FILE"]),
        (["--capsule", "--keys"], ["--keys needs LIST"]),
        (["--quiet", "--capsule", "--no-progress", "--slot"], ["--slot needs NAME=FILE"]),
        (["--capsule", "-h"], ['--capsule takes no driver arguments', '"-h"']),
        (["--quiet", "--capsule", "BIOS.bin"], ['--capsule takes no driver arguments', '"BIOS.bin"']),
    ]
    with tempfile.TemporaryDirectory(prefix="demo-script-") as scratch:
        work = os.path.join(scratch, "demo")
        environment = dict(os.environ, DEMO_TOOLS=arguments.tools, DEMO_WORK=work)
        for words, texts in refusals:
            result = subprocess.run([script] + words, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                    env=environment, timeout=60)
            shown = f"scripts/demo {words}"
            if result.returncode != 2:
                faults.append(f"{shown}: exit {result.returncode}, expected 2; stderr: {result.stderr}")
            for text in texts:
                if text not in result.stderr:
                    faults.append(f"{shown}: stderr lacks {text!r}: {result.stderr}")
            if "--default-key" in result.stderr and "--default-key" not in words:
                faults.append(f"{shown}: speaks of the demo's own --default-key: {result.stderr}")
            if result.stdout or os.path.exists(work):
                faults.append(f"{shown}: wrote something before refusing: {result.stdout}")

        # --capsule among other options is the capsule run, without driver arguments.
        result = subprocess.run([script, "--quiet", "--capsule"], stdin=subprocess.DEVNULL, capture_output=True,
                                text=True, env=environment, timeout=120)
        if result.returncode != 0 or "UefrUzuviMain returned TRUE" not in result.stdout:
            faults.append(f"scripts/demo --quiet --capsule: exit {result.returncode}; stdout: {result.stdout} "
                          f"stderr: {result.stderr}")

    for fault in faults:
        print(f"FAULT {fault}")
    print(f"{len(refusals) + 1} checks, {len(faults)} fault(s)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
