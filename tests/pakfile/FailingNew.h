#pragma once

#include <cstddef>

// The test program's own operator new, which can be told to fail once, as
// when the system has no memory left: the next allocation of exactly `size`
// bytes throws std::bad_alloc. Every other allocation is the system's.
namespace FailingNew {

void failNext(std::size_t size);
// True where the failure was asked for and has not happened; it is called off.
bool callOff();

} // namespace FailingNew
