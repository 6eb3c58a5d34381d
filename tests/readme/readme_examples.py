#!/usr/bin/env python3
"""Runs the README's command blocks in the order given, as written, as a new
user runs them from the top of a fresh clone, and checks their exit codes and
the summary lines the README describes.

The blocks run in a scratch folder under the build tree that stands for the
clone: its `tools`, `scripts` and `CMakePresets.json` are the source tree's,
its `build/host` starts empty. `cmake` is a stand-in (cmake_stand_in.py) that
puts the already built targets the README's commands name into that
`build/host`, so a tool the README does not build before an example uses it
is missing there, as on a fresh clone (and the uefi build's `trevok.efi`,
from the source tree's `build/uefi`, into its `build/uefi`);
`scripts/install-deps` is replaced by one that does nothing (the build that
runs this test has every package).
Every block of the README has an entry below: run, with what it must show;
commands not run, with the reason and a cheaper check; or text that is no
command at all (a synopsis, an example of output, the layout), with its
check. A block of commands opens with the language word `sh`, every other
block with `text`, so that neither a reader nor a renderer takes a synopsis
for a command; a block with another word or none fails the test, and so
does a block without an entry (or an entry without a block).

Each block that runs runs twice in a row, as a user may run it again: the
second run must end as the first (the same exit code, the same texts shown),
so a block must not trip over the files its first run left. The blocks are
split as CommonMark splits them, and a fence line that carries text (other
than one language word after an opening fence) is a fault of its own.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys


class Run:
    """A block that runs: its exit code, texts its output must hold, and a
    check of what it leaves (faults as texts) where the output says little."""

    def __init__(self, first_line, exit_code=0, shows=(), check=None):
        self.first_line, self.exit_code, self.shows, self.check = first_line, exit_code, shows, check


class NotRun:
    """A block that cannot run here, with why and what is checked instead."""

    def __init__(self, first_line, reason, check):
        self.first_line, self.reason, self.check = first_line, reason, check


class Text(NotRun):
    """A block that is no command: a synopsis, an example of output, a
    layout; what it is, and its check."""


# The language word a block's opening fence carries, by what it holds.
COMMANDS, NOT_COMMANDS = "sh", "text"


def language_of(entry):
    return NOT_COMMANDS if isinstance(entry, Text) else COMMANDS


# A fence as CommonMark reads one: up to three blanks, then three or more
# backticks (or tildes), then the rest of the line.
FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})(.*)$")
LANGUAGE = re.compile(r"^[A-Za-z0-9_+-]+$")


def fenced_blocks(readme):
    """The text of each fenced block, with the line it starts on and its
    opening fence's language word, split as CommonMark splits it, and the
    faults of its fence lines.

    An opening fence may carry one language word; a closing fence nothing.
    A fence line with text after it inside a block does not close the block
    (CommonMark takes it as the block's text), so every later block and
    paragraph would trade places on a renderer: it is a fault, named with its
    line. A fence line that opens a block with more than a language word
    after it is one too, as is a block that is never closed."""
    blocks, faults, current, start, opening, info = [], [], None, 0, "", ""
    for number, line in enumerate(readme.splitlines(), 1):
        fence = FENCE.match(line)
        if current is None:
            if fence and fence.group(1)[0] == "`" and "`" in fence.group(2):
                faults.append(f"README.md:{number}: {line.strip()!r} is no fence for CommonMark (a backtick "
                              f"after the opening backticks): at most one language word may follow them")
            elif fence:
                current, start, opening = [], number + 1, fence.group(1)
                info = fence.group(2).strip()
                if info and not LANGUAGE.match(info):
                    faults.append(f"README.md:{number}: an opening fence carries {info!r}: "
                                  f"at most one language word may follow it")
            continue
        closes = (fence is not None and fence.group(1)[0] == opening[0]
                  and len(fence.group(1)) >= len(opening))
        if closes and not fence.group(2).strip():
            blocks.append((start, info, "\n".join(current) + "\n"))
            current = None
            continue
        if closes:
            faults.append(f"README.md:{number}: a closing fence carries {fence.group(2).strip()!r}: "
                          f"CommonMark does not close the block there, so every later block and paragraph "
                          f"trades places; put the fence alone on its line")
        current.append(line)
    if current is not None:
        faults.append(f"README.md:{start - 1}: the block opened here is never closed")
    return blocks, faults


class Scratch:
    """The clone's stand-in, and the checks that need it."""

    def __init__(self, source, build, targets):
        self.source, self.build = source, build
        self.root = os.path.join(build, "tests", "readme", "scratch")
        shutil.rmtree(self.root, ignore_errors=True)
        os.makedirs(os.path.join(self.root, "build", "host"))
        for name in ("tools", "CMakePresets.json", "fuzz"):
            os.symlink(os.path.join(source, name), os.path.join(self.root, name))
        scripts = os.path.join(self.root, "scripts")
        os.makedirs(scripts)
        for name in os.listdir(os.path.join(source, "scripts")):
            os.symlink(os.path.join(source, "scripts", name), os.path.join(scripts, name))
        os.remove(os.path.join(scripts, "install-deps"))
        self.write_script(os.path.join(scripts, "install-deps"), "exit 0  # every package is there\n")
        stand_ins = os.path.join(self.root, ".stand-ins")
        os.makedirs(stand_ins)
        here = os.path.dirname(os.path.abspath(__file__))
        self.write_script(os.path.join(stand_ins, "cmake"),
                          f'exec python3 "{os.path.join(here, "cmake_stand_in.py")}" "$@"\n')
        self.environment = dict(os.environ)
        self.environment.update(
            PATH=stand_ins + os.pathsep + os.environ["PATH"],
            README_TEST_TARGETS=targets,
            README_TEST_BUILD=build,
            README_TEST_SOURCE=source,
            README_TEST_SCRATCH_BUILD=os.path.join(self.root, "build", "host"),
        )
        with open(targets) as lines:
            self.targets = dict(line.split(maxsplit=1) for line in lines)
        self.outputs = []

    @staticmethod
    def write_script(path, body):
        with open(path, "w") as script:
            script.write("#!/usr/bin/env bash\n" + body)
        os.chmod(path, 0o755)

    def run(self, block):
        result = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", block], cwd=self.root,
                                env=self.environment, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=600)
        output = result.stdout.decode("utf-8", "replace")
        self.outputs.append(output)
        return result.returncode, output

    # ---- cheaper checks of the blocks that do not run ----

    def parses(self, block):
        result = subprocess.run(["bash", "-n", "-c", block], stderr=subprocess.PIPE)
        return [] if result.returncode == 0 else [f"does not parse: {result.stderr.decode()}"]

    def built_here(self, relative):
        path = os.path.join(self.root, "build", "host", relative)
        return [] if os.path.exists(path) else [f"{relative} was not built by the README's commands before"]

    def known_target(self, name):
        path = self.targets.get(name, "").strip()
        return [] if path and os.path.exists(path) else [f"{name} is not a built target of the host build"]

    def preset(self, name):
        with open(os.path.join(self.source, "CMakePresets.json")) as presets:
            return [] if f'"name": "{name}"' in presets.read() else [f"no preset {name}"]


def check_summary_example(scratch, block):
    """Output, not commands: each line within 80 columns, each label one the
    demo's summary (run before) shows, and each line but the "..." of a
    shortened list as the demo shows it, figures included."""
    faults = [f"wider than 80 columns: {line}" for line in block.splitlines() if len(line) > 80]
    demo = "".join(scratch.outputs)
    demo_lines = set(demo.splitlines())
    for line in block.splitlines()[1:]:
        label = line[:12].strip()
        if label and f"\n{line[:12]}" not in demo:
            faults.append(f"the demo's summary shows no line labelled {label!r}")
        elif line.strip() != "..." and line not in demo_lines:
            faults.append(f"the demo's summary has no line {line!r}")
    return faults


def check_layout(scratch, block):
    """Not commands: every folder it lists is there: a folder at the start of
    a line, one indented under it (`  run/` under `driver/control/`), and the
    folders a line's text names, in the folder of its line (`uefi/` in the
    text of `sim/`)."""
    faults, top, current = [], "", ""
    for line in block.splitlines():
        entry = re.match(r"^( {0,2})(\S+/)(?: |$)", line)
        if entry:
            current = entry.group(2) if entry.group(1) == "" else top + entry.group(2)
            if entry.group(1) == "":
                top = current
            if not os.path.isdir(os.path.join(scratch.source, current)):
                faults.append(f"no folder {current}")
        text = line[entry.end():] if entry else line  # a continued text belongs to the folder above
        for folder in re.findall(r"(?<![\w/.-])([a-z][\w-]*/)(?=[\s,)])", text):
            if not os.path.isdir(os.path.join(scratch.source, current, folder)):
                faults.append(f"no folder {current}{folder} (named in the text of {current})")
    return faults


def check_release_benchmark(target):
    return lambda scratch, block: (scratch.parses(block) + scratch.preset("host-release") +
                                   scratch.known_target(target))


def check_fuzz(scratch, block):
    faults = scratch.parses(block)
    if not os.access(os.path.join(scratch.source, "scripts", "fuzz"), os.X_OK):
        faults.append("scripts/fuzz is not there")
    for target in re.findall(r"scripts/fuzz 60 (.*)", block)[0].split():
        if not os.path.exists(os.path.join(scratch.source, "fuzz", "targets", target + ".cpp")):
            faults.append(f"no fuzz target {target}")
    return faults


def check_dravin64_synopsis(scratch, block):
    return scratch.built_here("linux-ec/dravin64")


def check_slots_driver(scratch):
    """The driver file trevok-slots wrote holds the BIOS and INI slots' files
    after their slot signatures."""
    def read(relative):
        try:
            with open(os.path.join(scratch.root, "build", relative), "rb") as file:
                return file.read()
        except OSError as error:
            return error
    driver, image, ini = (read(f"host/{name}") for name in (
        "examples/slots/Capsule.efi", "demo/BIOS.bin", "demo/capsule.ini"))
    for name, data in (("Capsule.efi", driver), ("BIOS.bin", image), ("capsule.ini", ini)):
        if isinstance(data, OSError):
            return [f"cannot read {name}: {data}"]
    faults = []
    for signature, data, name in ((b"$_TREVOK_BIOSIMG", image, "BIOS.bin"), (b"$_TREVOK_INI_IMG", ini, "capsule.ini")):
        at = driver.find(signature)
        if at < 0:
            faults.append(f"Capsule.efi has no slot {signature.decode()}")
        elif driver.find(data, at) < 0:
            faults.append(f"Capsule.efi does not hold {name} after {signature.decode()}")
    return faults


SUMMARY = "---- trevok-sim summary ----\n"

ENTRIES = [
    Run("scripts/demo", shows=[SUMMARY, "the flash now equals BIOS.bin\n",
                               'completion  action 02h "Reboot", status 01h "Flash Entire"\n']),
    Text("---- trevok-sim summary ----", "output of the demo, not commands", check_summary_example),
    Run("cmake --build --preset host --target trevok_sim_cli && mkdir -p build/host/examples/ec",
        shows=["EC flash    4 block write(s) by 20h", "the EC now holds EC.bin\n"]),
    Run("head -c 131328 /dev/urandom > build/host/examples/ec/EXTEC.bin",
        shows=["the flash changed in 32 blocks", 'status 02h "Flash Partial"']),
    Run("tools=build/host/tools/trevok-sim; work=build/host/examples/checks", exit_code=1,
        shows=["ERROR: BIOS update cancelled by user\nPress any key to exit\n",
               "ShellFlashMain returned FALSE, then EndProgram; 2 key(s) read"]),
    Run("mkdir -p build/host/examples/me", shows=["32h ME      native ME image of 65536 bytes"]),
    Run("printf '[FlashComplete]\\nAction=2\\n' > build/host/demo/capsule.ini",
        shows=["run         UefrUzuviMain returned TRUE",
                                         "the flash now equals the BIOS slot's image\n"]),
    Run("build/host/tools/trevok-sim/trevok-sim --capsule --board tools/trevok-sim/boards/shared-ec.json",
        shows=["UefrUzuviMain returned TRUE", 'status 02h "Flash Partial"',
               "Error:\nSettings buffer is empty!\n"]),
    Run("cmake --preset uefi && cmake --build --preset uefi && mkdir -p build/host/examples/slots",
        check=check_slots_driver),
    Run("tools=build/host/tools/trevok-sim; work=build/host/examples/secure",
        shows=["received in memory: accepted\n", "on the system partition: accepted\n", "ESP file    "]),
    Run("tools=build/host/tools/trevok-sim; work=build/host/examples/pack",
        shows=["1 image(s), 0 resource(s), platform.ini", "Flash_FD"]),
    NotRun("cmake --preset host-release && cmake --build --preset host-release --target block_write_bench",
           "an optimised build of its own and minutes of CPU; checked: it parses, the preset and the "
           "target exist", check_release_benchmark("block_write_bench")),
    NotRun("scripts/fuzz ", "builds the fuzz preset and fuzzes for seconds to minutes; CI runs scripts/fuzz "
           "after the tests; checked: it parses, the script and the named targets exist", check_fuzz),
    Text("driver/             trevok", "the layout, not commands; checked: every folder it lists is there",
         check_layout),
    Text("usage: dravin64 -f IMAGE", "dravin64's synopsis, not commands (run, it would reprogram the "
         "machine's EC and shut it down); checked: the README's commands built it", check_dravin64_synopsis),
    NotRun("cmake --preset host-release && cmake --build --preset host-release --target dravin64_bench",
           "an optimised build of its own; checked: it parses, the preset and the target exist",
           check_release_benchmark("dravin64_bench")),
]


def run_twice(scratch, line, block, entry):
    """Runs the block, then at once again, as a user who runs it a second
    time in the same tree: the second run must end as the first did and as
    the entry says (its exit code, the texts it shows)."""
    runs = []
    for attempt in ("first", "second"):
        before = os.times()
        code, output = scratch.run(block)
        after = os.times()
        cpu = after.children_user + after.children_system - before.children_user - before.children_system
        print(f"  {attempt} run: exit {code}, {cpu:.1f} s CPU", flush=True)
        missed = {}
        if code != entry.exit_code:
            missed["exit"] = f"exit code {code}, expected {entry.exit_code}"
        for text in entry.shows:
            if text not in output:
                missed[text] = f"the output lacks {text!r}"
        for fault in entry.check(scratch) if entry.check else []:
            missed[fault] = fault
        runs.append((code, output, missed))
    (first_code, first_output, first_missed), (second_code, second_output, second_missed) = runs
    faults = [f"README.md:{line}: {why}; output:\n{first_output}" for why in first_missed.values()]
    again = "the second run (right after the first) differs from the first"
    if second_code != first_code:
        faults.append(f"README.md:{line}: {again}: exit code {second_code}, the first run's {first_code}; "
                      f"output of the second run:\n{second_output}")
    faults += [f"README.md:{line}: {again}: {why}; output of the second run:\n{second_output}"
               for key, why in second_missed.items() if key not in first_missed and key != "exit"]
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--targets", required=True)
    arguments = parser.parse_args()
    with open(os.path.join(arguments.source, "README.md")) as readme:
        blocks, faults = fenced_blocks(readme.read())
    scratch = Scratch(arguments.source, arguments.build, arguments.targets)

    used = set()
    for line, language, block in blocks:
        # The entry whose first line is the longest start of the block's.
        first = block.splitlines()[0] if block.strip() else ""
        matches = sorted((entry for entry in ENTRIES if first.startswith(entry.first_line)),
                         key=lambda entry: len(entry.first_line))
        if not matches:
            faults.append(f"README.md:{line}: no entry in this test for the block starting {first!r}: "
                          f"add one (run, or not run with the reason and a cheaper check)")
            continue
        entry = matches[-1]
        used.add(id(entry))
        if language != language_of(entry):
            kind = "commands" if language_of(entry) == COMMANDS else "no commands"
            faults.append(f"README.md:{line}: the block holds {kind}, so its opening fence carries "
                          f"{language_of(entry)!r}, not {language or 'no word'!r}")
        if isinstance(entry, NotRun):
            print(f"README.md:{line}: not run ({entry.reason})")
            faults += [f"README.md:{line}: {fault}" for fault in entry.check(scratch, block)]
            continue
        print(f"README.md:{line}: running {block.splitlines()[0]!r}", flush=True)
        faults += run_twice(scratch, line, block, entry)
    for entry in ENTRIES:
        if id(entry) not in used:
            faults.append(f"no README block starts with {entry.first_line!r}: remove its entry")
    for fault in faults:
        print(f"FAULT {fault}")
    print(f"{len(blocks)} blocks, {len(faults)} fault(s)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
