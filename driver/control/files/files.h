// Reading and writing files relative to the current directory of the chosen
// volume. Every file the driver touches (the log, platform.ini, images, saved
// ROMs, extracted files) goes through these helpers.
#pragma once

#include "uefi/base.h"

// Reads a whole file. With Data, the content is handed over in a block from
// AllocateZeroMemory (one zero byte follows the data) that the caller frees
// with FreeMemory; with Size, the file size. Either may be NULL.
BOOLEAN ReadFileToBuffer(const CHAR16 *Name, VOID **Data, UINT32 *Size);
// TRUE when the file opens for reading.
BOOLEAN IsFileExist(const CHAR16 *Name);
// The size ReadFileToBuffer reports; 0 when the file does not open.
UINT32 GetFileSize(const CHAR16 *Name);
// Creates or replaces a file with Size bytes. A name that begins with '\' is
// taken from the root, without the current directory.
BOOLEAN WriteBufferToFile(const CHAR16 *Name, const VOID *Data, UINT32 Size);
// Appends Size bytes to a file, creating it when it is missing.
BOOLEAN AppendBufferToFile(const CHAR16 *Name, const VOID *Data, UINT32 Size);
// Deletes a file; a file that is not there counts as deleted.
BOOLEAN DeleteFileIfPresent(const CHAR16 *Name);
// Whether WriteBufferToFile could write Name (same name rule), checked without
// changing an existing file and without leaving a new one behind.
BOOLEAN CanWriteFile(const CHAR16 *Name);
// Creates a directory (an existing one counts as created). A path that begins
// with '\' is taken from the root.
BOOLEAN CreateDirectory(const CHAR16 *Path);
