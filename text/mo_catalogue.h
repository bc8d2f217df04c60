// A catalogue read from the bytes of a compiled message catalogue (.mo,
// as msgfmt writes it), already in CP932: the one a Windows build embeds,
// and the one tests read to see the Japanese texts.
#ifndef KORVA_TEXT_MO_CATALOGUE_H_
#define KORVA_TEXT_MO_CATALOGUE_H_

#include <cstdint>
#include <string_view>

#include "host/catalogue.h"

namespace korva {

class MoCatalogue : public Catalogue {
 public:
  // `image` must outlive the catalogue. An image that is no .mo file, or
  // whose tables reach past its end, translates nothing.
  explicit MoCatalogue(std::string_view image);

  std::string_view Translate(const char* english) const override;
  // How many texts it translates; 0 for an image it could not read.
  std::uint32_t size() const { return count_; }

 private:
  std::string_view Entry(std::uint32_t table, std::uint32_t index) const;
  std::uint32_t Word(std::size_t at) const;

  std::string_view image_;
  bool swapped_ = false;  // written on a machine of the other byte order
  std::uint32_t count_ = 0;
  std::uint32_t originals_ = 0;
  std::uint32_t translations_ = 0;
};

}  // namespace korva

#endif  // KORVA_TEXT_MO_CATALOGUE_H_
