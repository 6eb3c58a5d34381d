#!/usr/bin/env python3
"""scripts/install-deps, with stand-ins for dpkg-query and apt-get on PATH:
nothing is asked of apt-get when every package is there; while apt-get finds
the package manager's lock held it is tried again, the wait said once, until
the install goes through; any other failure ends the script at once with
apt-get's own words."""
import argparse
import os
import stat
import subprocess
import sys
import tempfile

DPKG_QUERY = """#!/bin/sh
for word in "$@"; do last=$word; done
if [ "$last" = "$STUB_MISSING" ]; then printf 'deinstall ok config-files'; else printf 'install ok installed'; fi
"""

# Fails with the lock held for the first STUB_LOCKED calls, or always with
# STUB_BROKEN; reports on standard output otherwise.
APT_GET = """#!/bin/sh
echo "$*" >> "$STUB_LOG"
calls=$(wc -l < "$STUB_LOG")
if [ -n "$STUB_BROKEN" ]; then echo "E: $STUB_BROKEN" >&2; exit 100; fi
if [ "$calls" -le "$STUB_LOCKED" ]; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 77 (unattended-upgr)" >&2
  echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?" >&2
  exit 100
fi
echo "the report apt-get gives"
"""

SUDO = """#!/bin/sh
exec "$@"
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    arguments = parser.parse_args()
    script = os.path.join(arguments.source, "scripts", "install-deps")
    faults = []
    with tempfile.TemporaryDirectory(prefix="install-deps-") as scratch:
        stubs = os.path.join(scratch, "bin")
        os.mkdir(stubs)
        for name, text in (("dpkg-query", DPKG_QUERY), ("apt-get", APT_GET), ("sudo", SUDO)):
            path = os.path.join(stubs, name)
            with open(path, "w") as stub:
                stub.write(text)
            os.chmod(path, os.stat(path).st_mode | stat.S_IEXEC)

        # (what, missing, locked calls, broken, exit, apt-get calls, texts stderr must hold)
        cases = [
            ("nothing missing", "", 0, "", 0, [], []),
            ("lock held for two calls", "mtools", 2, "", 0,
             ["update", "update", "update", "install -y mtools"],
             ["install-deps: waiting for the package manager: Could not get lock /var/lib/dpkg/lock-frontend. "
              "It is held by process 77 (unattended-upgr)\n"]),
            ("another failure", "mtools", 0, "Unable to locate package mtools", 100, ["update"],
             ["E: Unable to locate package mtools\n"]),
        ]
        for what, missing, locked, broken, code, calls, texts in cases:
            log = os.path.join(scratch, what.replace(" ", "-") + ".log")
            open(log, "w").close()
            environment = dict(os.environ, PATH=stubs + os.pathsep + os.environ["PATH"], STUB_LOG=log,
                               STUB_MISSING=missing, STUB_LOCKED=str(locked), STUB_BROKEN=broken)
            result = subprocess.run([script], stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                    env=environment, timeout=120)
            with open(log) as made:
                made_calls = [" ".join(word for word in line.split() if word != "-qq") for line in made]
            if result.returncode != code:
                faults.append(f"{what}: exit {result.returncode}, expected {code}; stderr: {result.stderr}")
            if made_calls != calls:
                faults.append(f"{what}: apt-get was called {made_calls}, expected {calls}")
            for text in texts:
                if result.stderr.count(text) != 1:
                    faults.append(f"{what}: stderr does not hold {text!r} once: {result.stderr}")
            if "report" in result.stdout + result.stderr:
                faults.append(f"{what}: shows apt-get's report: {result.stdout}")

    for fault in faults:
        print(f"FAULT {fault}")
    print(f"install-deps: {len(faults)} fault(s)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
