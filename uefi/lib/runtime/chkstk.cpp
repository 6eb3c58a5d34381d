// __chkstk: the Windows x64 target calls it, with the frame size in RAX,
// before a function lowers RSP by more than a page. It touches each page of
// the new frame from the top down, so a guard page, where the firmware has
// one, is met in order. It keeps every register but R10 and R11 and leaves
// RSP as it was.
extern "C" __attribute__((naked)) void __chkstk() {
  __asm__ __volatile__(
      "leaq 8(%rsp), %r10\n\t"     // RSP of the caller, before the call
      "movq %r10, %r11\n\t"
      "subq %rax, %r11\n\t"        // lowest address of the new frame
      "jae 1f\n\t"
      "xorl %r11d, %r11d\n"        // a frame larger than the address space
      "1:\n\t"
      "subq $0x1000, %r10\n\t"
      "cmpq %r11, %r10\n\t"
      "jb 2f\n\t"
      "testb %al, (%r10)\n\t"      // touch the page
      "jmp 1b\n"
      "2:\n\t"
      "testb %al, (%r11)\n\t"      // and the lowest, partial page
      "ret");
}
