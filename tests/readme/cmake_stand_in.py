#!/usr/bin/env python3
"""Stands for cmake while the README's blocks run (tests/readme).

The host build the test runs in is already built: `cmake --preset host` does
nothing, and `cmake --build --preset host [--target T ...]` puts the named
targets' files (all of them without --target) into the scratch folder's
build/host at the place the real build has them. A tool the README's commands
did not build is then missing there, as on a fresh clone. The uefi build is
the source tree's build/uefi (scripts/build makes it before the host tests
run, which read its trevok.efi too): `cmake --preset uefi` checks that it is
there, and `cmake --build --preset uefi` puts its trevok.efi into the scratch
folder's build/uefi. Any other use fails.
"""
import os
import sys


def fail(message):
    print(f"cmake (README test stand-in): {message}", file=sys.stderr)
    sys.exit(1)


def main(arguments):
    targets_file = os.environ["README_TEST_TARGETS"]
    real_build = os.environ["README_TEST_BUILD"]
    scratch_build = os.environ["README_TEST_SCRATCH_BUILD"]
    known = {}
    with open(targets_file) as lines:
        for line in lines:
            name, path = line.split(maxsplit=1)
            known[name] = path.strip()

    # The uefi build: the one file of it the README's commands read.
    real_driver = os.path.join(os.environ["README_TEST_SOURCE"], "build", "uefi", "driver", "trevok.efi")
    if arguments in (["--preset", "uefi"], ["--build", "--preset", "uefi"]):
        if not os.path.exists(real_driver):
            fail(f"{real_driver} is not there: the uefi build (scripts/build) makes it before the tests run")
        if arguments[0] == "--build":
            placed = os.path.join(os.path.dirname(scratch_build), "uefi", "driver", "trevok.efi")
            os.makedirs(os.path.dirname(placed), exist_ok=True)
            if not os.path.lexists(placed):
                os.symlink(real_driver, placed)
            print("[stand-in] trevok_efi: driver/trevok.efi")
        return
    if arguments[:1] == ["--preset"]:
        if arguments[1:] != ["host"]:
            fail(f"only the host preset is configured here, not {' '.join(arguments[1:])}")
        return
    if arguments[:3] != ["--build", "--preset", "host"]:
        fail(f"not taken: cmake {' '.join(arguments)}")
    rest = arguments[3:]
    if rest and rest[0] != "--target":
        fail(f"not taken: {' '.join(rest)}")
    names = rest[1:] if rest else sorted(known)
    for name in names:
        if name not in known:
            fail(f"unknown target {name}")
        relative = os.path.relpath(known[name], real_build)
        placed = os.path.join(scratch_build, relative)
        os.makedirs(os.path.dirname(placed), exist_ok=True)
        if not os.path.lexists(placed):
            os.symlink(known[name], placed)
        print(f"[stand-in] {name}: {relative}")


if __name__ == "__main__":
    main(sys.argv[1:])
