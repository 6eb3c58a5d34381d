// InvokeZentiSmi(ZentiRegisterBlock *Block): one soft SMI.
//
// Loads EAX, EBX, ECX, EDX, ESI and EDI from the 24-byte block (writing the
// 32-bit registers clears their upper halves), writes AL to the SMI command
// port in DX, counts a memory variable down from 100000h while the firmware's
// handler runs, and stores the six registers back into the block.
//
// Microsoft x64 calling convention: the block arrives in RCX; RBX, RSI and
// RDI belong to the caller and are saved here. Only the UEFI build assembles
// this file; the host build links the simulated firmware's routine.

        .text
        .globl  InvokeZentiSmi
        .p2align 4
InvokeZentiSmi:
        pushq   %rbx
        pushq   %rsi
        pushq   %rdi
        pushq   %rcx                    // the block, for after the SMI

        movl    0(%rcx), %eax
        movl    4(%rcx), %ebx
        movl    12(%rcx), %edx
        movl    16(%rcx), %esi
        movl    20(%rcx), %edi
        movl    8(%rcx), %ecx           // last: RCX held the block

        outb    %al, %dx

        movl    $0x100000, ZentiSmiBusyWait(%rip)
1:      decl    ZentiSmiBusyWait(%rip)
        jnz     1b

        xchgq   %rcx, (%rsp)            // RCX: the block; the answered ECX waits on the stack
        movl    %eax, 0(%rcx)
        movl    %ebx, 4(%rcx)
        movl    %edx, 12(%rcx)
        movl    %esi, 16(%rcx)
        movl    %edi, 20(%rcx)
        popq    %rax
        movl    %eax, 8(%rcx)

        popq    %rdi
        popq    %rsi
        popq    %rbx
        ret

// BOOLEAN ZentiBufferCopyRefused(VOID): the SMI seam's question before a copy
// into a physical buffer. Real memory never refuses: FALSE.
        .globl  ZentiBufferCopyRefused
        .p2align 4
ZentiBufferCopyRefused:
        xorl    %eax, %eax
        ret

        .data
        .p2align 2
// The busy-wait counter, counted down in memory after each port write.
ZentiSmiBusyWait:
        .long   0
