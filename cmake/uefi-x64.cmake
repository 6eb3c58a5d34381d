# Toolchain for the UEFI build: PE32+ images for x86-64 UEFI firmware, made by
# clang for the Windows x64 target (the UEFI calling convention) and lld-link.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TREVOK_UEFI ON CACHE BOOL "UEFI cross build" FORCE)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_ASM_COMPILER clang)
set(CMAKE_AR llvm-ar)
set(CMAKE_RANLIB llvm-ranlib)
set(UEFI_TARGET x86_64-unknown-windows)
set(CMAKE_C_COMPILER_TARGET ${UEFI_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${UEFI_TARGET})
set(CMAKE_ASM_COMPILER_TARGET ${UEFI_TARGET})

# try_compile cannot link a UEFI image without an entry point.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(UEFI_COMMON_FLAGS "--target=${UEFI_TARGET} -ffreestanding -fshort-wchar -mno-red-zone -fno-stack-protector -fno-builtin -mgeneral-regs-only")
set(CMAKE_C_FLAGS_INIT "${UEFI_COMMON_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${UEFI_COMMON_FLAGS}")
set(CMAKE_ASM_FLAGS_INIT "--target=${UEFI_TARGET}")
# The uefi preset builds MinSizeRel: the shipped driver is optimised for size.
set(CMAKE_C_FLAGS_MINSIZEREL_INIT "-Os")
set(CMAKE_CXX_FLAGS_MINSIZEREL_INIT "-Os")
set(CMAKE_EXE_LINKER_FLAGS_INIT "--target=${UEFI_TARGET} -nostdlib -fuse-ld=lld")

