#!/usr/bin/env bash
# Boots OVMF under QEMU with a FAT disk holding trevok.efi, a copy without its
# INI slot and the test front end; the shell's startup.nsh drives them. Then
# checks what the console showed and the files the run left on the disk.
# Usage: run_in_ovmf.sh UEFI_BUILD_DIR SLOT_TOOL WORK_DIR
set -euo pipefail
uefi_build=$1 slot_tool=$2 work=$3
ovmf_code=/usr/share/OVMF/OVMF_CODE_4M.fd
ovmf_vars=/usr/share/OVMF/OVMF_VARS_4M.fd

fail() { echo "FAIL: $*" >&2; exit 1; }
for f in "$ovmf_code" "$ovmf_vars" "$uefi_build/driver/trevok.efi" "$uefi_build/tests/qemu/flashfe.efi" "$slot_tool"; do
  [ -e "$f" ] || fail "missing $f"
done
command -v qemu-system-x86_64 >/dev/null || fail "qemu-system-x86_64 is not installed"
command -v mcopy >/dev/null || fail "mtools is not installed"

rm -rf "$work" && mkdir -p "$work"
cd "$work"
cp "$uefi_build/driver/trevok.efi" trevok.efi
"$slot_tool" trevok.efi noini.efi --omit ini >/dev/null
cp "$uefi_build/tests/qemu/flashfe.efi" flashfe.efi
printf '%s\r\n' \
  'fs0:' \
  'echo "== load driver"' \
  'load trevok.efi' \
  'echo "== component name"' \
  'dh -p ComponentName' \
  'echo "== load copy without INI slot"' \
  'load noini.efi' \
  'echo "== front end"' \
  'flashfe.efi -dbg' \
  'echo "== unload"' \
  'flashfe.efi -unload' \
  'echo "== done"' \
  'reset -s' > startup.nsh

dd if=/dev/zero of=disk.img bs=1M count=16 status=none
mformat -i disk.img ::
mcopy -i disk.img trevok.efi noini.efi flashfe.efi startup.nsh ::/
cp "$ovmf_vars" vars.fd

timeout 150 qemu-system-x86_64 -machine q35,smm=off -m 256 -display none -no-reboot -net none \
  -drive if=pflash,format=raw,readonly=on,file="$ovmf_code" \
  -drive if=pflash,format=raw,file=vars.fd \
  -drive format=raw,file=disk.img \
  -serial file:console.raw -monitor none || fail "QEMU did not finish (exit $?)"
# Plain text: drop ANSI sequences and carriage returns.
sed -e 's/\x1b\[[0-9;=]*[A-Za-z]//g' -e 's/\r//g' console.raw > console.txt
echo "---- console ----"; sed -n '/== load driver/,$p' console.txt

expect() {  # expect "description" regex
  grep -Eq -- "$2" console.txt || fail "$1: no line matching /$2/"
  echo "ok: $1"
}
expect "driver loads" "Image 'FS0:.trevok.efi' loaded at .* - Success"
expect "Component Name and FlashEngineProtocol on the driver's image handle" \
  "^[0-9A-F]+: .*ComponentName 530D4469-5683-4EAD-AF79-54D1882B8A35 .*LoadedImage\(.trevok\.efi\)"
expect "copy without INI slot prints the failure" "^Driver Initial Module Variable failed"
expect "copy without INI slot does not load" "Image 'FS0:.noini.efi' .*(Unsupported|error|Error)"
expect "driver name through Component Name" "FE: driver name \[1\.00\.42\.00\] \(Success\)"
expect "nine functions found by name" "FE: functions found 9 of 9"
expect "shell flash run fails without ZENTI firmware" "FE: ShellFlashMain returned 0"
expect "EndProgram returns" "FE: EndProgram returned"
expect "driver unloads" "FE: unload driver: Success"
[ "$(grep -c '^Driver Initial Module Variable failed' console.txt)" = 1 ] || fail "failure message not printed exactly once"

# The run's trace in the log file of the current directory (the root).
mcopy -i disk.img ::/KESTRO-Secure.Log log.txt 2>/dev/null || fail "KESTRO-Secure.Log is not on the disk"
expect_log() {  # expect_log "description" text
  grep -Fq -- "$2" log.txt || fail "$1: the log has no line '$2'"
}
expect_log "the run's trace" "===> Initialize"
expect_log "Initialize fails with its own reason" "<=== Initialize ("
expect_log "the run ends there" "<=== ShellFlashMain (Initialize failed)"
expect_log "EndProgram runs after it" "<=== EndProgram"

echo "PASS"
