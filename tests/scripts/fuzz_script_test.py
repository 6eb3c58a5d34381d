#!/usr/bin/env python3
"""scripts/fuzz refuses a bad command line before it builds, runs or makes
anything, takes every form its usage allows, leaves no fuzzer behind when it
is stopped, and its list of targets is the one the build makes.

The script runs in a copy of the tree with a cmake that only notes its
arguments, so nothing is built; its runs use the fuzz targets of the host
build (those checks are skipped when they are not built)."""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def make_sandbox(root, source, built, targets):
    """A tree where scripts/fuzz finds the targets' sources and, if built, the
    host build's targets for both presets; cmake writes root/cmake.log only."""
    os.makedirs(os.path.join(root, "scripts"))
    shutil.copy2(os.path.join(source, "scripts", "fuzz"), os.path.join(root, "scripts", "fuzz"))
    os.makedirs(os.path.join(root, "fuzz", "targets"))
    for target in targets:
        open(os.path.join(root, "fuzz", "targets", target + ".cpp"), "w").close()
    os.makedirs(os.path.join(root, "bin"))
    cmake = os.path.join(root, "bin", "cmake")
    with open(cmake, "w") as stub:
        stub.write(f'#!/bin/sh\necho "$*" >>"{root}/cmake.log"\n')
    os.chmod(cmake, 0o755)
    if built:
        for preset in ("host", "fuzz"):
            os.makedirs(os.path.join(root, "build", preset))
            os.symlink(built, os.path.join(root, "build", preset, "fuzz"))


def files_of(root):
    return sorted(os.path.join(folder, name) for folder, folders, names in os.walk(root)
                  for name in folders + names)


def session_processes(session):
    """(pid, name) of every process in the given session."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                text = stat.read()
        except OSError:
            continue
        fields = text[text.rindex(")") + 2:].split()
        if fields[0] != "Z" and int(fields[3]) == session:
            found.append((int(entry), text[text.index("(") + 1:text.rindex(")")]))
    return found


def run_script(command, environment, timeout):
    """(exit code or None when it timed out, stdout, stderr); whatever the run
    leaves behind is ended, so that a broken script cannot leave fuzzers."""
    run = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           text=True, env=environment, start_new_session=True)
    try:
        out, err = run.communicate(timeout=timeout)
        code = run.returncode
    except subprocess.TimeoutExpired:
        code = None
    try:
        os.killpg(run.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    if code is None:
        out, err = run.communicate()
    return code, out, err


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    arguments = parser.parse_args()
    targets = sorted(name[:-4] for name in os.listdir(os.path.join(arguments.source, "fuzz", "targets"))
                     if name.endswith(".cpp"))
    built = os.path.join(os.path.abspath(arguments.build), "fuzz")
    faults = []
    checks = 0

    # The built targets are the listed ones (the host build makes them).
    for target in targets:
        if not os.path.exists(os.path.join(built, f"fuzz_{target}")):
            faults.append(f"fuzz/targets/{target}.cpp has no fuzz_{target} in the build")
    runnable = all(os.access(os.path.join(built, f"fuzz_{name}"), os.X_OK)
                   for name in ("seed_writer", "bvdt", "nrx_image"))

    root = tempfile.mkdtemp(prefix="fuzz-script-")
    try:
        make_sandbox(root, arguments.source, built if runnable else None, targets)
        script = os.path.join(root, "scripts", "fuzz")
        environment = dict(os.environ, PATH=os.path.join(root, "bin") + os.pathsep + os.environ["PATH"])
        environment.pop("FUZZ_JOBS", None)

        # arguments, FUZZ_JOBS (None: unset), texts standard error must hold
        refusals = [
            (["--host", "1", "bvdtt"], None, ['no fuzz target "bvdtt"']),
            (["1", "bvdt", "nosuch"], None, ['no fuzz target "nosuch"']),
            (["1", "bvdt nrx_image"], None, ['no fuzz target "bvdt nrx_image"']),
            (["1", ""], None, ['no fuzz target ""']),
            (["soon"], None, ['SECONDS must be a whole number from 1, not "soon"', "the targets are:",
                              "usage: scripts/fuzz"]),
            (["bvdtt", "bvdt"], None, ['not "bvdtt", which names no fuzz target either', "the targets are:"]),
            (["--host", "0", "bvdt"], None, ['SECONDS must be a whole number from 1, not "0"']),
            (["-1"], None, ['SECONDS must be a whole number from 1, not "-1"', "usage: scripts/fuzz"]),
            # libFuzzer keeps the time in an int: a larger one would never end.
            (["4294967296", "bvdt"], None, ['SECONDS must be at most 2147483647, not "4294967296"']),
            (["--host", "0002147483648"], None, ['SECONDS must be at most 2147483647, not "0002147483648"']),
            (["9" * 30], None, ["SECONDS must be at most 2147483647"]),
            (["3", "--host", "bvdt"], None, ["--host comes first", "usage: scripts/fuzz"]),
            (["bvdt", "--host"], None, ["--host comes first"]),
            (["--host", "--host", "1"], None, ["--host comes first"]),
            (["--host", "1", "bvdt"], "0", ['FUZZ_JOBS must be a whole number from 1, not "0"']),
            (["1", "bvdt"], "abc", ['FUZZ_JOBS must be a whole number from 1, not "abc"', "usage: scripts/fuzz"]),
            (["bvdt"], "-2", ['FUZZ_JOBS must be a whole number from 1, not "-2"']),
        ]
        for words, jobs, texts in refusals:
            checks += 1
            before = files_of(root)
            run_environment = dict(environment, **({} if jobs is None else {"FUZZ_JOBS": jobs}))
            code, out, err = run_script([script] + words, run_environment, 20)
            shown = f"FUZZ_JOBS={jobs} scripts/fuzz {words}"
            if code != 2:
                faults.append(f"{shown}: exit {code}, expected 2; stderr: {err}")
            for text in texts:
                if text not in err:
                    faults.append(f"{shown}: stderr lacks {text!r}: {err}")
            if "the targets are:" in err and any(f"\n  {t}\n" not in err + "\n" for t in targets):
                faults.append(f"{shown}: stderr does not list every target: {err}")
            if out:
                faults.append(f"{shown}: printed to standard output: {out}")
            # Refused before the build: no cmake run, no folder, log or corpus made.
            made = sorted(set(files_of(root)) - set(before))
            if made:
                faults.append(f"{shown}: built or made {made}")
            if os.path.exists(os.path.join(root, "cmake.log")):
                os.remove(os.path.join(root, "cmake.log"))

        checks += 1
        code, out, err = run_script([script, "-h"], environment, 20)
        listed = [line.strip() for line in out.splitlines() if line.startswith("  ")]
        if code != 0 or listed != targets:
            faults.append(f"scripts/fuzz -h: exit {code}, lists {listed}, expected {targets}")

        if not runnable:
            print(f"SKIP the runs: the host build's fuzz targets are not in {built}")
        else:
            # Forms the usage allows, run for a second or so: arguments, FUZZ_JOBS,
            # the preset built, the first line, the targets summarised.
            accepted = [
                (["bvdt"], None, "--preset fuzz", "== 1 fuzz targets for 3s each, 4 at a time", ["bvdt"]),
                (["--host", "01", "nrx_image", "bvdt", "nrx_image"], "0099999999999999999999", "--preset host",
                 f"== 2 fuzz targets for 1s each, {os.cpu_count()} at a time", ["nrx_image", "bvdt"]),
            ]
            for words, jobs, preset, first, summarised in accepted:
                checks += 1
                run_environment = dict(environment, **({} if jobs is None else {"FUZZ_JOBS": jobs}))
                code, out, err = run_script([script] + words, run_environment, 60)
                shown = f"FUZZ_JOBS={jobs} scripts/fuzz {words}"
                built_presets = ""
                if os.path.exists(os.path.join(root, "cmake.log")):
                    with open(os.path.join(root, "cmake.log")) as log:
                        built_presets = log.read()
                    os.remove(os.path.join(root, "cmake.log"))
                summary = out.split("---- fuzz summary", 1)[-1].splitlines()[1:]
                ran = [line.split()[0] for line in summary if line.split()[1:2] and line.split()[1].isdigit()]
                if (code != 0 or first not in out.splitlines() or ran != summarised
                        or f"--build {preset}" not in built_presets):
                    faults.append(f"{shown}: exit {code}, built {built_presets!r}, summarised {ran}, "
                                  f"expected {first!r} and {summarised}; stdout: {out} stderr: {err}")

            # Stopped by a signal, the script ends every fuzzer it started first.
            for stop, code in ((signal.SIGTERM, 143), (signal.SIGINT, 130)):
                checks += 1
                shown = f"scripts/fuzz --host 30 bvdt nrx_image stopped by {stop.name}"
                run = subprocess.Popen([script, "--host", "30", "bvdt", "nrx_image"], stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                       env=dict(environment, FUZZ_JOBS="2"), start_new_session=True)
                deadline = time.monotonic() + 30
                while (len([name for pid, name in session_processes(run.pid) if name.startswith("fuzz_")]) < 2
                       and run.poll() is None and time.monotonic() < deadline):
                    time.sleep(0.1)
                time.sleep(0.5)  # the fuzzers under way
                run.send_signal(stop)
                try:
                    status = run.wait(timeout=20)
                except subprocess.TimeoutExpired:
                    status = "none (still running after 20 s)"
                # The fuzzers have ended when the script has; what they ran
                # themselves (a symbolizer) ends with them.
                fuzzers = [(pid, name) for pid, name in session_processes(run.pid) if name.startswith("fuzz_")]
                deadline = time.monotonic() + 5
                while session_processes(run.pid) and time.monotonic() < deadline:
                    time.sleep(0.1)
                left = session_processes(run.pid)
                if status != code or fuzzers or left:
                    faults.append(f"{shown}: exit {status}, expected {code}; fuzzers left: {fuzzers}, "
                                  f"after 5 s: {left}")
                try:
                    os.killpg(run.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                run.wait()
    finally:
        shutil.rmtree(root, ignore_errors=True)

    for fault in faults:
        print(f"FAULT {fault}")
    print(f"{checks + 1} checks, {len(faults)} fault(s)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
