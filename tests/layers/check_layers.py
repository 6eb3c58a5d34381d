#!/usr/bin/env python3
"""Checks that the driver's layers include one way.

uefi/ <- driver/base/ <- driver/firmware/ <- driver/control/: base/ includes
neither half, firmware code includes from control/ only the shared-state
headers listed below (the README's layout lists the same) and only reads the
state they hold (it calls none of their setters and assigns none of the shared
records), and no two files of different folders include each other.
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
# What firmware hands these is no state of control: its progress reports and
# the files it writes.
FIRMWARE_SERVICES_OF_CONTROL = {"control/output/capsule_progress.h", "control/files/files.h"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# A function that changes the state of its header, by its name.
SETTER = re.compile(r'\b((?:Set|Clear|Reset|Append|Load|Parse|Process)[A-Z]\w*)\s*\(')
# An assignment to a field of a shared record.
RECORD_WRITE = re.compile(
    r'\b((?:IniSettings|CommandTable)(?:\.\w+|\[[^\]]*\])+)\s*(?:[-+*/|&^]?=(?!=)|\+\+|--)')
COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/', re.S)


def includes(path):
    return INCLUDE.findall(path.read_text(errors="replace"))


def control_setters():
    """The setters declared in the control headers that firmware reads."""
    names = set()
    for header in FIRMWARE_READS_OF_CONTROL - FIRMWARE_SERVICES_OF_CONTROL:
        path = DRIVER / header
        if path.exists():
            names.update(SETTER.findall(COMMENT.sub("", path.read_text(errors="replace"))))
    return names


def control_writes(path, setters):
    """The control state a firmware file writes: setter calls, record fields."""
    code = COMMENT.sub("", path.read_text(errors="replace"))
    found = sorted(name for name in set(SETTER.findall(code)) if name in setters)
    return found + sorted(set(RECORD_WRITE.findall(code)))


def main():
    faults = []
    setters = control_setters()
    modules = {}  # "folder/name" -> set of "folder/name" it includes (driver-relative)
    for path in sorted(DRIVER.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        rel = path.relative_to(DRIVER).as_posix()
        if rel.startswith("firmware/"):
            for write in control_writes(path, setters):
                faults.append(f"{rel}: firmware code writes control state ({write})")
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
