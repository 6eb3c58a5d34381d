/*
 * Builds PFAT images: the ROM data, a header section with one header per block, and optionally a
 * certificate section whose per-block signatures sum the header and data bytes plus the key. The
 * checksum goes in last, over the whole image up to the end of the certificate section with its
 * own field counted as 0. Count overrides change only the head fields (and, for certificates, the
 * range of the checksum); every real block is still written.
 */
#include "image_builders/pfat_image.h"

#include <algorithm>

namespace image_builders {
namespace {

constexpr std::size_t kHead = 32;

// The 32-byte head holds the tag at 0, the count at 12, the block size at 16 and a field at 20:
// the ROM block size for headers, and 0 for certificates, where the checksum goes later.
Bytes Head(std::string_view tag, std::uint32_t count, std::uint32_t blockSize, std::uint32_t last) {
  Bytes head(kHead, 0);
  putBytes(head, 0, toBytes(tag));
  putU32(head, 12, count);
  putU32(head, 16, blockSize);
  putU32(head, 20, last);
  return head;
}

std::uint32_t Sum(const Bytes &bytes, std::size_t from, std::size_t to) {
  std::uint32_t sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += bytes[i];
  return sum;
}

Bytes BlockHeader(const PfatImage &p, std::uint32_t i) {
  // The fill 0xA0 + i makes each block's header bytes differ, so a signature mixed up between
  // blocks fails.
  Bytes header(p.headerBlockSize, static_cast<std::uint8_t>(0xA0 + i));
  putU32(header, 0, p.headerBlockSize);
  putU32(header, 4, p.flashBase + i * p.romBlockSize);
  putU32(header, 8, p.romBlockSize);
  putU32(header, 12, p.certificateBlockSize);
  // The resize trims the 16 bytes of fields when headerBlockSize is smaller than that.
  header.resize(p.headerBlockSize);
  return header;
}

}  // namespace

Bytes PfatImage::headerSection() const {
  Bytes section = Head("$PFATHDR", headerBlockCount.value_or(blockCount()), headerBlockSize, romBlockSize);
  for (std::uint32_t i = 0; i < blockCount(); ++i) {
    const Bytes header = BlockHeader(*this, i);
    section.insert(section.end(), header.begin(), header.end());
  }
  return section;
}

Bytes PfatImage::certificateSection() const {
  Bytes section = Head("$PFATCER", certificateBlockCount.value_or(blockCount()), certificateBlockSize, 0);
  for (std::uint32_t i = 0; i < blockCount(); ++i) {
    const Bytes header = BlockHeader(*this, i);
    Bytes certificate(certificateBlockSize, static_cast<std::uint8_t>(0xC0 + i));
    // The sums wrap in 32 bits, and the signature covers the header exactly as sized above.
    const std::uint32_t signature = Sum(header, 0, header.size()) +
                                    Sum(rom, std::size_t{i} * romBlockSize, std::size_t{i + 1} * romBlockSize) +
                                    signingKey;
    putU32(certificate, 0, signature);
    certificate.resize(certificateBlockSize);
    section.insert(section.end(), certificate.begin(), certificate.end());
  }
  return section;
}

std::uint32_t pfatChecksum(const Bytes &image, std::size_t certificateAt, std::size_t certificateEnd) {
  // The range is clamped to the image, so a certificate count larger than the real one cannot read
  // past the end.
  const std::size_t end = std::min(certificateEnd, image.size());
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < end; ++i)
    if (i < certificateAt + 20 || i >= certificateAt + 24) sum += image[i];
  return sum;
}

Bytes PfatImage::build() const {
  Bytes image = rom;
  const Bytes header = headerSection();
  image.insert(image.end(), header.begin(), header.end());
  // Without certificates there is no checksum field to set.
  if (!withCertificates) return image;
  const std::size_t certificateAt = image.size();
  const Bytes certificate = certificateSection();
  image.insert(image.end(), certificate.begin(), certificate.end());
  // The end follows the head's count, so an overridden certificateBlockCount changes the range
  // that the stored checksum covers.
  const std::size_t end =
      certificateAt + kHead + std::size_t{certificateBlockCount.value_or(blockCount())} * certificateBlockSize;
  // badChecksum makes the stored sum one more than the computed one.
  putU32(image, certificateAt + 20, pfatChecksum(image, certificateAt, end) + (badChecksum ? 1u : 0u));
  return image;
}

}  // namespace image_builders
