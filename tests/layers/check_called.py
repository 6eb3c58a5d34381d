#!/usr/bin/env python3
"""Checks that every free function declared in a driver header is used by
driver code: called, or taken as a pointer (a table row, a callback).

A text reader, not a compiler: comments, string and character literals and
preprocessor lines are blanked; the top-level statements of each file (inside
namespaces and extern "C", outside struct and function bodies) give the
declarations and definitions; any other occurrence of the name in driver/ is
a use. Functions that no driver code calls by design are listed in
NOT_CALLED_BY_DRIVER.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
DRIVER = ROOT / "driver"

# Functions no driver code calls, by design. The README's layout section names
# the same groups.
NOT_CALLED_BY_DRIVER = {
    # The firmware enters the driver here (the linker's entry).
    "FlashDriverEntryPoint",
    # Readers of a module's state that the tests assert on.
    "GetCommandERange", "GetCompleteStatus", "GetEcPartTable", "GetFirmwareImageBuffer",
    "GetPlatformStatus", "GetPlatformVendorId", "GetSmiBufferSizes",
    "IsBiosRegionCommand", "IsImageFileGiven", "IsLogOnScreenEnabled", "GetTimeStamp",
    "GetPasswordArgument",
    # Members of a helper family whose other members the driver calls; the
    # tests call them.
    "AsciiDecimalCharToValue", "UnicodeDecimalCharToValue", "AsciiHexCharToValue",
    "IsUnicodeStringEmpty", "GetTextAfterColon", "GetTextAfterEqualSign", "WaitAnyKey", "GetFileSize",
    "IsIshImagePacked", "IsPdtImagePacked", "IsIomImagePacked", "IsMgphyImagePacked", "IsTbtImagePacked",
    "IsRetimerImagePacked", "IsMeImagePacked", "IsDeviceFwImagePacked",
    "FindDeviceFwImageSlot", "FindMeImageSlot", "FindPfatHeaderImageSlot", "FindPfatCertificateImageSlot",
    # Named as the step of a driver routine that does the same work through
    # another function (the bounded slot search FindCapsuleSlot, AsciiStrTokR);
    # the tests call them until those routines do.
    "FindBiosImageSlot", "FindEcImageSlot", "FindIniImageSlot", "AsciiStrTok", "AsciiStrTokOwnCursor",
}

KEYWORDS = {"if", "for", "while", "switch", "return", "sizeof", "alignof", "decltype", "operator",
            "static_assert", "noexcept", "alignas", "defined"}
LITERAL = re.compile(r'(?:u8|u|U|L)?R"([^(\s]*)\((?:.|\n)*?\)\1"'
                     r"|(?:u8|u|U|L)?\"(?:\\.|[^\"\\\n])*\""
                     r"|(?:u8|u|U|L)?'(?:\\.|[^'\\\n])*'"
                     r"|//[^\n]*|/\*(?:.|\n)*?\*/")
DIRECTIVE = re.compile(r"^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", re.M)
ATTRIBUTE = re.compile(r"__attribute__\s*\(\((?:[^()]|\([^()]*\))*\)\)|\[\[[^\]]*\]\]")
# A name not reached through a member access ('.', '->'); '::' is a call.
IDENTIFIER = re.compile(r"(?<![\w.])(?<!->)(~?[A-Za-z_]\w*)")
OPENER = re.compile(r"\b(?:namespace(?:\s+\w+(?:::\w+)*)?|extern\s+\"C\")\s*$")


def blank(text):
    """Comments, literals and directives as blanks, lines kept."""
    keep = lambda m: re.sub(r"[^\n]", " ", m.group(0))
    return ATTRIBUTE.sub(keep, DIRECTIVE.sub(keep, LITERAL.sub(keep, text)))


def function_name(statement):
    """(name, offset in the statement) of the free function a top-level
    statement declares, or None."""
    s = re.sub(r"^\s*template\s*<[^<>]*(?:<[^<>]*>[^<>]*)*>", "", statement)
    s = " " * (len(statement) - len(s)) + s
    if re.match(r"\s*(using|typedef|struct|class|union|enum|friend|static_assert)\b", s):
        return None
    paren = s.find("(")
    if paren < 0 or "=" in s[:paren]:
        return None
    m = re.search(r"(~?\w+)\s*$", s[:paren])
    if m is None or m.group(1) in KEYWORDS or s[:m.start()].endswith("::"):
        return None  # not a name, or a member defined outside its class
    if not re.search(r"\w[\s\*&]*$", s[:m.start()]):
        return None  # no return type: a macro call or a stray expression
    return m.group(1), m.start(1)


def top_level(text):
    """(name, position, is_definition) of each function declared at the top level."""
    found = []
    depth_stack = []  # True: a transparent block (namespace, extern "C")
    start = 0
    i = 0
    while i < len(text):
        c = text[i]
        if c == "{":
            head = text[start:i]
            if all(depth_stack) and OPENER.search(head):
                depth_stack.append(True)
                start = i + 1
            else:
                if all(depth_stack):
                    name = function_name(head)
                    if name and not head.rstrip().endswith(("=", ",")):
                        found.append((name[0], start + name[1], True))
                depth_stack.append(False)
        elif c == "}":
            if depth_stack:
                depth_stack.pop()
            start = i + 1
        elif c == ";" and all(depth_stack):
            name = function_name(text[start:i])
            if name:
                found.append((name[0], start + name[1], False))
            start = i + 1
        i += 1
    return found


def main():
    files = {p: blank(p.read_text(errors="replace")) for p in sorted(DRIVER.rglob("*"))
             if p.suffix in (".h", ".cpp")}
    declared = {}  # name -> header of its first declaration
    skip = set()  # (path, position) of declarations and definitions
    for path, text in files.items():
        for name, pos, _ in top_level(text):
            skip.add((path, pos))
            if path.suffix == ".h":
                declared.setdefault(name, path.relative_to(ROOT).as_posix())
    uses = {}  # name -> count of its other occurrences
    for path, text in files.items():
        for m in IDENTIFIER.finditer(text):
            if m.group(1) in declared and (path, m.start(1)) not in skip:
                uses[m.group(1)] = uses.get(m.group(1), 0) + 1
    faults = []
    for name, header in sorted(declared.items()):
        if name not in uses and name not in NOT_CALLED_BY_DRIVER:
            faults.append(f"{header}: {name} is declared but no driver code calls it")
        if name in uses and name in NOT_CALLED_BY_DRIVER:
            faults.append(f"{name} is listed as not called by driver code, but driver code uses it")
    faults += [f"{name} is listed as not called by driver code, but no driver header declares it"
               for name in sorted(NOT_CALLED_BY_DRIVER - declared.keys())]
    for fault in faults:
        print(fault)
    print(f"{len(declared)} functions declared in driver headers, {len(faults)} fault(s)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
