#!/usr/bin/env python3
"""Boots OVMF under QEMU with a FAT disk holding trevok.efi, a copy without its
INI slot and the test front end, types the commands into the UEFI shell over
the serial console, and checks what the shell and the front end answered and
the log file the run left on the disk.

Usage: run_in_ovmf.py UEFI_BUILD_DIR SLOT_TOOL WORK_DIR
"""
import os
import re
import select
import shutil
import subprocess
import sys
import time

OVMF_CODE = '/usr/share/OVMF/OVMF_CODE_4M.fd'
OVMF_VARS = '/usr/share/OVMF/OVMF_VARS_4M.fd'
TIME_LIMIT = 150  # seconds for the whole boot
PROMPT = rb'FS0:\\[^>\r\n]*> '


def fail(text):
    print('FAIL: ' + text, file=sys.stderr)
    sys.exit(1)


def check(description, condition):
    if not condition:
        fail(description)
    print('ok: ' + description)


def plain(data):
    """Console bytes as text: ANSI sequences and carriage returns dropped."""
    return re.sub(rb'\x1b\[[0-9;=?]*[A-Za-z]', b'', data).replace(b'\r', b'').decode('latin-1')


class Shell:
    """The UEFI shell on QEMU's serial console."""

    def __init__(self, command, transcript):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT)
        self.pending = b''
        self.transcript = transcript
        self.deadline = time.time() + TIME_LIMIT

    def read_until(self, pattern):
        while True:
            match = re.search(pattern, self.pending)
            if match:
                answer, self.pending = self.pending[:match.end()], self.pending[match.end():]
                return answer
            if time.time() > self.deadline:
                fail('no answer matching %r in time; last output: %r' % (pattern, plain(self.pending[-400:])))
            ready, _, _ = select.select([self.process.stdout], [], [], 0.5)
            if ready:
                data = os.read(self.process.stdout.fileno(), 65536)
                if not data:
                    fail('QEMU ended early; last output: %r' % plain(self.pending[-400:]))
                self.transcript.write(data)
                self.pending += data

    def type(self, line):
        # The serial console takes the characters one at a time.
        for byte in line.encode('ascii') + b'\r':
            self.process.stdin.write(bytes([byte]))
            self.process.stdin.flush()
            time.sleep(0.002)

    def run(self, line):
        """Types a command line and answers what it printed before the next prompt."""
        self.type(line)
        return plain(self.read_until(PROMPT))

    def power_off(self):
        self.type('reset -s')
        try:
            self.process.wait(timeout=max(1, self.deadline - time.time()))
        except subprocess.TimeoutExpired:
            self.process.kill()
            fail('QEMU did not power off')


def main():
    uefi_build, slot_tool, work = sys.argv[1:4]
    for path in (OVMF_CODE, OVMF_VARS, uefi_build + '/driver/trevok.efi',
                 uefi_build + '/tests/qemu/flashfe.efi', slot_tool):
        if not os.path.exists(path):
            fail('missing ' + path)
    for tool in ('qemu-system-x86_64', 'mformat', 'mcopy'):
        if shutil.which(tool) is None:
            fail(tool + ' is not installed')

    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    os.chdir(work)
    shutil.copy(uefi_build + '/driver/trevok.efi', 'trevok.efi')
    subprocess.run([slot_tool, 'trevok.efi', 'noini.efi', '--omit', 'ini'], check=True, stdout=subprocess.DEVNULL)
    shutil.copy(uefi_build + '/tests/qemu/flashfe.efi', 'flashfe.efi')
    with open('disk.img', 'wb') as disk:
        disk.truncate(16 << 20)
    subprocess.run(['mformat', '-i', 'disk.img', '::'], check=True)
    subprocess.run(['mcopy', '-i', 'disk.img', 'trevok.efi', 'noini.efi', 'flashfe.efi', '::/'], check=True)
    shutil.copy(OVMF_VARS, 'vars.fd')

    qemu = ['qemu-system-x86_64', '-machine', 'q35,smm=off', '-m', '256', '-display', 'none', '-no-reboot',
            '-net', 'none', '-drive', 'if=pflash,format=raw,readonly=on,file=' + OVMF_CODE,
            '-drive', 'if=pflash,format=raw,file=vars.fd', '-drive', 'format=raw,file=disk.img',
            '-serial', 'stdio', '-monitor', 'none']
    with open('console.raw', 'wb') as transcript:
        shell = Shell(qemu, transcript)
        shell.read_until(rb'Shell> ')
        shell.type('fs0:')
        shell.read_until(PROMPT)

        answer = shell.run('load trevok.efi')
        check('the driver loads', re.search(r"Image 'FS0:.trevok\.efi' loaded at \S+ - Success", answer))

        answer = shell.run('dh -p ComponentName')
        driver = re.search(r'^\s*([0-9A-F]+): .*ComponentName 530D4469-5683-4EAD-AF79-54D1882B8A35 '
                           r'.*LoadedImage\(.trevok\.efi\)', answer, re.M)
        check("the driver's image handle carries Component Name and FlashEngineProtocol", driver)

        answer = shell.run('load noini.efi')
        check('the copy without its INI slot prints the failure once',
              answer.count('Driver Initial Module Variable failed\n') == 1)
        check('the copy without its INI slot does not load',
              re.search(r"Image 'FS0:.noini\.efi' error in StartImage: Unsupported", answer))

        answer = shell.run('flashfe.efi -dbg')
        check('the front end names the driver through Component Name',
              'FE: driver name [1.00.42.00] (Success)' in answer)
        check('the nine functions are found by name', 'FE: functions found 9 of 9' in answer)
        check('the shell flash run fails without ZENTI firmware', 'FE: ShellFlashMain returned 0' in answer)
        check('EndProgram returns', 'FE: EndProgram returned' in answer)

        answer = shell.run('unload -n ' + driver.group(1))
        check('the shell unloads the driver', re.search(r'Unload - Handle \[\S+\] Result Success', answer))
        answer = shell.run('dh -p ComponentName')
        check('no FlashEngineProtocol is left', '530D4469' not in answer)
        shell.power_off()
    with open('console.txt', 'w') as text:
        text.write(plain(open('console.raw', 'rb').read()))

    if subprocess.run(['mcopy', '-o', '-i', 'disk.img', '::/KESTRO-Secure.Log', 'log.txt'],
                      stderr=subprocess.DEVNULL).returncode != 0:
        fail('KESTRO-Secure.Log is not on the disk')
    log = open('log.txt', encoding='latin-1').read()
    for line in ('===> Initialize', '<=== Initialize (', '<=== ShellFlashMain (Initialize failed)',
                 '<=== EndProgram'):
        check("the log holds '%s'" % line, line in log)
    print('PASS')


if __name__ == '__main__':
    main()
