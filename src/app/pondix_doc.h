#pragma once
// The frame's document. The program keeps no document data and reads or writes no file through
// it; the frame holds one because the single-document shell is built around it.
namespace pondix {

class CPondixDoc {
public:
    virtual ~CPondixDoc() = default;
};

} // namespace pondix
