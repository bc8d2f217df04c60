# Writes the bytes of INPUT as a C++ source defining
# korva::kJapaneseCatalogue (platform/win32_catalogue.h).
file(READ ${INPUT} bytes HEX)
string(LENGTH "${bytes}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
file(WRITE ${OUTPUT}
  "// Made by cmake/embed_catalogue.cmake from po/ja.po; not edited by hand.\n"
  "#include \"platform/win32_catalogue.h\"\n\n"
  "namespace korva {\n"
  "const char kJapaneseCatalogue[] = {${bytes}};\n"
  "const std::size_t kJapaneseCatalogueSize = ${size};\n"
  "}  // namespace korva\n")
