#pragma once
// The size cap of catalog files, apart from the XML reader so that the download can share it.
#include <cstddef>

namespace halcyra {

// The largest catalog, category or template file read, and so the largest catalog download.
inline constexpr size_t kMaxXmlFileSize = size_t{256} * 1024 * 1024;

}  // namespace halcyra
