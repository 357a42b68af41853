#pragma once
// multipart/form-data bodies: the parts are views into the body, nothing is copied.
// Bounded: a few parts with short heads, and a body that must end with its closing
// delimiter.

#include "platform/foundation/Result.h"

#include <string_view>
#include <vector>

namespace qm::server {

struct FormPart {
    std::string_view name;
    std::string_view fileName;    // empty when the part has none
    std::string_view contentType; // empty when the part has none
    std::string_view content;
};

inline constexpr size_t kMaxFormParts = 16;

// The boundary of a "multipart/form-data; boundary=..." content type; empty when the
// type is another or has no usable boundary.
std::string_view formBoundary(std::string_view contentType);

// The parts of `body`, which must outlive them.
Result<std::vector<FormPart>> parseForm(std::string_view body, std::string_view boundary);

// The first part of that name, or null.
const FormPart* findPart(const std::vector<FormPart>& parts, std::string_view name);

} // namespace qm::server
