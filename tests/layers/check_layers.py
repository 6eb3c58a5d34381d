#!/usr/bin/env python3
"""Checks that the driver's layers include one way.

uefi/ <- driver/base/ <- driver/firmware/ <- driver/control/: base/ includes
neither half, firmware code includes from control/ only the shared-state
headers listed below (the README's layout lists the same), and no two files
of different folders include each other.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
DRIVER = ROOT / "driver"
FIRMWARE_READS_OF_CONTROL = {
    "control/config/ini_settings.h",
    "control/config/platform_ini.h",
    "control/config/multi_fd.h",
    "control/command_line/command_table.h",
    "control/options/retry_options.h",
    "control/options/region_options.h",
    "control/files/files.h",
    "control/files/shell_execute.h",
    "control/checks/platform_check.h",
    "control/checks/password_check.h",
    "control/output/capsule_progress.h",
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def includes(path):
    return INCLUDE.findall(path.read_text(errors="replace"))


def main():
    faults = []
    modules = {}  # "folder/name" -> set of "folder/name" it includes (driver-relative)
    for path in sorted(DRIVER.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        rel = path.relative_to(DRIVER).as_posix()
        for inc in includes(path):
            if rel.startswith("base/") and not inc.startswith(("base/", "uefi/")):
                faults.append(f"{rel}: base/ includes {inc}")
            if (rel.startswith("firmware/") and inc.startswith("control/")
                    and inc not in FIRMWARE_READS_OF_CONTROL):
                faults.append(f"{rel}: firmware code includes {inc}")
            if (DRIVER / inc).exists():
                modules.setdefault(rel.rsplit(".", 1)[0], set()).add(inc.rsplit(".", 1)[0])
    for a, targets in sorted(modules.items()):
        for b in sorted(targets):
            folder_a, folder_b = a.rsplit("/", 1)[0], b.rsplit("/", 1)[0]
            if a < b and folder_a != folder_b and a in modules.get(b, ()):
                faults.append(f"{a} and {b} include each other")
    for path in sorted((ROOT / "uefi").rglob("*")):
        if path.suffix in (".h", ".cpp"):
            for inc in includes(path):
                if (DRIVER / inc).exists() and not inc.startswith("uefi/"):
                    faults.append(f"{path.relative_to(ROOT)}: the UEFI layer includes {inc}")
    for fault in faults:
        print(fault)
    print(f"{len(modules)} driver files checked, {len(faults)} layering faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
