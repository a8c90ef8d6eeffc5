#pragma once
// An owner window as the core sees it: an opaque handle. The user interface turns its widgets into
// handles and back; the core only passes them on to the prompter.
namespace pondix {

struct OwnerWindow;
using OwnerHandle = OwnerWindow*;
inline constexpr OwnerHandle kNoOwner = nullptr;

} // namespace pondix
