#pragma once
// A shared library opened by its soname when first needed instead of linked,
// so that a run that never uses it does not carry it, and its calls bound by
// name. What the library is for is the caller's.

#include <string>

class SharedLibrary {
 public:
  // Opens soname, never to close it: a call bound from it may be made until
  // the process ends. Not open, with why, when the system cannot load it.
  explicit SharedLibrary(const char* soname);

  bool IsOpen() const { return handle_ != nullptr; }
  // What the system said when it could not be opened.
  const std::string& Why() const { return why_; }

  // Binds call to the library's call of that name; false when it has none.
  template <typename Call>
  bool Bind(const char* name, Call& call) const {
    call = reinterpret_cast<Call>(Symbol(name));
    return call != nullptr;
  }

 private:
  void* Symbol(const char* name) const;

  void* handle_ = nullptr;
  std::string why_;
};
