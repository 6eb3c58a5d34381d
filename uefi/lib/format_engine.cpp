// The formatter of print.h. Behaviour follows the platform print library the
// driver's texts were written for: hex digits are upper case, %X zero-pads to
// its width, numbers are 32 bits unless 'l', %s is UTF-16 in every printer,
// and the format's line ends come out as CR LF.
#include "format_engine.h"

#include "uefi/print.h"

namespace uefi_lib {
namespace {

constexpr UINTN kNoLimit = ~(UINTN)0;
// Widths and precisions are capped so that parsing cannot overflow; output is
// bounded by the buffer anyway.
constexpr UINTN kMaxWidth = 0x7FFFFFFF;

UINT32 Code(CHAR8 c) { return static_cast<UINT8>(c); }
UINT32 Code(CHAR16 c) { return c; }

// Bounded output: one place is always kept for the terminator.
template <typename Out>
class Sink {
 public:
  Sink(Out *buffer, UINTN bufferSize)
      : buffer_(buffer), capacity_(buffer == nullptr ? 0 : bufferSize / sizeof(Out)) {}

  bool Full() const { return length_ + 1 >= capacity_; }

  void Put(UINT32 c) {
    if (!Full()) buffer_[length_++] = static_cast<Out>(c);
  }

  void Repeat(UINT32 c, UINTN count) {
    for (; count > 0 && !Full(); --count) Put(c);
  }

  UINTN Finish() {
    if (capacity_ > 0) buffer_[length_] = 0;
    return length_;
  }

 private:
  Out *buffer_;
  UINTN capacity_;
  UINTN length_ = 0;
};

// An argument text of either character width.
struct Text {
  const void *chars;
  bool wide;

  UINT32 At(UINTN i) const {
    return wide ? static_cast<const CHAR16 *>(chars)[i] : Code(static_cast<const CHAR8 *>(chars)[i]);
  }
  UINTN Length(UINTN limit) const {
    UINTN n = 0;
    while (n < limit && At(n) != 0) ++n;
    return n;
  }
};

constexpr CHAR8 kNullString[] = "<null string>";
constexpr CHAR8 kNullGuid[] = "<null guid>";
constexpr CHAR8 kHexDigits[] = "0123456789ABCDEF";

// One conversion's flags, width and precision.
struct Spec {
  bool left = false;
  bool zero = false;
  bool plus = false;
  bool blank = false;
  bool comma = false;
  bool isLong = false;
  bool hasWidth = false;
  bool hasPrecision = false;
  UINTN width = 0;
  UINTN precision = 0;
};

UINTN PadFor(const Spec &spec, UINTN used) { return spec.hasWidth && spec.width > used ? spec.width - used : 0; }

template <typename Out>
void EmitText(Sink<Out> &sink, const Spec &spec, Text text) {
  UINTN count = text.Length(spec.hasPrecision ? spec.precision : kNoLimit);
  UINTN pad = PadFor(spec, count);
  if (!spec.left) sink.Repeat(' ', pad);
  for (UINTN i = 0; i < count && !sink.Full(); ++i) sink.Put(text.At(i));
  if (spec.left) sink.Repeat(' ', pad);
}

// Writes Digits upper-case hex digits of Value at Cursor.
CHAR8 *PutHex(CHAR8 *cursor, UINT64 value, UINTN digits) {
  for (UINTN i = digits; i > 0; --i) {
    cursor[i - 1] = kHexDigits[value & 0xF];
    value >>= 4;
  }
  return cursor + digits;
}

template <typename Out>
void EmitNumber(Sink<Out> &sink, const Spec &spec, UINT64 magnitude, CHAR8 sign, UINT32 radix) {
  bool comma = spec.comma && radix == 10;
  CHAR8 reversed[32];  // 20 decimal digits and 6 separators at most
  UINTN length = 0;
  UINTN digits = 0;
  while (magnitude != 0) {
    if (comma && digits > 0 && digits % 3 == 0) reversed[length++] = ',';
    reversed[length++] = kHexDigits[magnitude % radix];
    magnitude /= radix;
    ++digits;
  }
  UINTN signLength = sign != 0 ? 1 : 0;
  UINTN minimum = spec.hasPrecision ? spec.precision : 1;
  UINTN zeros = minimum > digits ? minimum - digits : 0;
  if (spec.zero && !spec.left && !spec.hasPrecision && !comma) {
    UINTN fill = PadFor(spec, signLength + length);
    if (fill > zeros) zeros = fill;
  }
  UINTN pad = PadFor(spec, signLength + zeros + length);
  if (!spec.left) sink.Repeat(' ', pad);
  if (sign != 0) sink.Put(static_cast<UINT8>(sign));
  sink.Repeat('0', zeros);
  while (length > 0 && !sink.Full()) sink.Put(static_cast<UINT8>(reversed[--length]));
  if (spec.left) sink.Repeat(' ', pad);
}

// Reads a number argument of the conversion and prints it.
template <typename Out>
void FormatNumber(Sink<Out> &sink, Spec spec, UINT32 type, va_list &args) {
  UINT64 raw;
  if (type == 'p') {
    raw = reinterpret_cast<uintptr_t>(va_arg(args, const VOID *));
    spec.zero = true;
    spec.isLong = true;
    if (!spec.hasWidth) {
      spec.width = 2 * sizeof(VOID *);
      spec.hasWidth = true;
    }
  } else if (spec.isLong) {
    raw = va_arg(args, UINT64);
  } else if (type == 'd') {
    raw = static_cast<UINT64>(static_cast<INT64>(va_arg(args, INT32)));
  } else {
    raw = va_arg(args, UINT32);
  }
  if (type == 'X') spec.zero = true;

  CHAR8 sign = 0;
  if (type == 'd') {
    if (static_cast<INT64>(raw) < 0) {
      sign = '-';
      raw = 0 - raw;
    } else if (spec.plus) {
      sign = '+';
    } else if (spec.blank) {
      sign = ' ';
    }
  }
  UINT32 radix = (type == 'd' || type == 'u') ? 10 : 16;
  EmitNumber(sink, spec, raw, sign, radix);
}

template <typename Out>
void FormatGuid(Sink<Out> &sink, const Spec &spec, const EFI_GUID *guid) {
  if (guid == nullptr) {
    EmitText(sink, spec, Text{kNullGuid, false});
    return;
  }
  CHAR8 text[37];
  CHAR8 *p = PutHex(text, guid->Data1, 8);
  *p++ = '-';
  p = PutHex(p, guid->Data2, 4);
  *p++ = '-';
  p = PutHex(p, guid->Data3, 4);
  *p++ = '-';
  for (UINTN i = 0; i < 8; ++i) {
    if (i == 2) *p++ = '-';
    p = PutHex(p, guid->Data4[i], 2);
  }
  *p = 0;
  EmitText(sink, spec, Text{text, false});
}

template <typename Out>
void FormatStatus(Sink<Out> &sink, const Spec &spec, EFI_STATUS status) {
  const CHAR8 *name = EfiStatusName(status);
  if (name != nullptr) {
    EmitText(sink, spec, Text{name, false});
    return;
  }
  // An unknown status shows as the eight hex digits of its low half.
  CHAR8 text[9];
  *PutHex(text, status & 0xFFFFFFFF, 8) = 0;
  EmitText(sink, spec, Text{text, false});
}

// Parses the flags, width, precision and length of a conversion; returns the
// type character (0 when the format ends first).
template <typename Fmt>
UINT32 ParseSpec(const Fmt *&format, Spec &spec, va_list &args) {
  bool inPrecision = false;
  for (;;) {
    UINT32 c = Code(*format);
    if (c == 0) return 0;
    ++format;
    switch (c) {
      case '-': spec.left = true; break;
      case '+': spec.plus = true; break;
      case ' ': spec.blank = true; break;
      case ',': spec.comma = true; break;
      case 'l':
      case 'L': spec.isLong = true; break;
      case '.':
        inPrecision = true;
        spec.hasPrecision = true;
        spec.precision = 0;
        break;
      case '*': {
        INT32 value = va_arg(args, INT32);
        if (inPrecision) {
          // A negative precision counts as none.
          spec.hasPrecision = value >= 0;
          spec.precision = value >= 0 ? static_cast<UINTN>(value) : 0;
        } else {
          // A negative width means left-justified.
          if (value < 0) spec.left = true;
          spec.width = value < 0 ? 0 - static_cast<UINTN>(static_cast<INT64>(value)) : static_cast<UINTN>(value);
          spec.hasWidth = true;
        }
        break;
      }
      default:
        if (c < '0' || c > '9') return c;
        if (c == '0' && !inPrecision) spec.zero = true;
        UINTN value = c - '0';
        while (Code(*format) >= '0' && Code(*format) <= '9') {
          value = value * 10 + (Code(*format) - '0');
          if (value > kMaxWidth) value = kMaxWidth;
          ++format;
        }
        if (inPrecision) {
          spec.precision = value;
        } else {
          spec.width = value;
          spec.hasWidth = true;
        }
        break;
    }
  }
}

}  // namespace

template <typename Out, typename Fmt>
UINTN FormatText(Out *Buffer, UINTN BufferSize, const Fmt *Format, va_list Args) {
  Sink<Out> sink(Buffer, BufferSize);
  if (Format == nullptr) return sink.Finish();
  // On the Windows x64 target va_list is a plain pointer; elsewhere it may be
  // an array, so it is always handled through a reference to this copy.
  va_list args;
  va_copy(args, Args);
  const Fmt *f = Format;
  while (*f != 0 && !sink.Full()) {
    UINT32 c = Code(*f++);
    if (c == '\r') {
      // CR LF stays CR LF; a lone CR stays a CR.
      sink.Put('\r');
      if (Code(*f) == '\n') {
        sink.Put('\n');
        ++f;
      }
      continue;
    }
    if (c == '\n') {
      // LF (and LF CR) becomes CR LF.
      sink.Put('\r');
      sink.Put('\n');
      if (Code(*f) == '\r') ++f;
      continue;
    }
    if (c != '%') {
      sink.Put(c);
      continue;
    }

    Spec spec;
    UINT32 type = ParseSpec(f, spec, args);
    switch (type) {
      case 0:
        break;
      case 'a': {
        const CHAR8 *text = va_arg(args, const CHAR8 *);
        EmitText(sink, spec, text != nullptr ? Text{text, false} : Text{kNullString, false});
        break;
      }
      case 's':
      case 'S': {
        const CHAR16 *text = va_arg(args, const CHAR16 *);
        EmitText(sink, spec, text != nullptr ? Text{text, true} : Text{kNullString, false});
        break;
      }
      case 'c': {
        CHAR16 one[2] = {static_cast<CHAR16>(va_arg(args, UINT32) & 0xFFFF), 0};
        EmitText(sink, spec, Text{one, true});
        break;
      }
      case 'r':
        FormatStatus(sink, spec, va_arg(args, EFI_STATUS));
        break;
      case 'g':
        FormatGuid(sink, spec, va_arg(args, const EFI_GUID *));
        break;
      case 'd':
      case 'u':
      case 'x':
      case 'X':
      case 'p':
        FormatNumber(sink, spec, type, args);
        break;
      default: {
        // "%%" and unknown conversions print the character itself.
        CHAR16 one[2] = {static_cast<CHAR16>(type), 0};
        EmitText(sink, spec, Text{one, true});
        break;
      }
    }
    if (type == 0) break;
  }
  va_end(args);
  return sink.Finish();
}

template UINTN FormatText<CHAR16, CHAR16>(CHAR16 *, UINTN, const CHAR16 *, va_list);
template UINTN FormatText<CHAR16, CHAR8>(CHAR16 *, UINTN, const CHAR8 *, va_list);
template UINTN FormatText<CHAR8, CHAR8>(CHAR8 *, UINTN, const CHAR8 *, va_list);
template UINTN FormatText<CHAR8, CHAR16>(CHAR8 *, UINTN, const CHAR16 *, va_list);

}  // namespace uefi_lib
