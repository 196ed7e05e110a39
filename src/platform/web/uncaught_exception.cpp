// The text of a C++ exception that no catch took, for the browser's page.
// Such an exception leaves the program as a bare number (the thrown object's
// address), which is all the page would otherwise show. The page hands that
// number back here (web/pre.js, Module.exceptionText): the exception is
// thrown again and caught, in the one function of the program built with
// exception catching (EXCEPTION_CATCHING_ALLOWED, so that no other code pays
// for it), and named by its type and, for a std::exception, its what().
#include <emscripten.h>

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <string>
#include <typeinfo>

namespace {

// Throws again, as the same exception, what was thrown at address thrown.
EM_JS(void, throw_again, (int thrown), { throw thrown; });

std::string readable(const char* mangled) {
  int status = 0;
  char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string result = status == 0 && name != nullptr ? name : mangled;
  std::free(name);
  return result;
}

}  // namespace

// "TYPE: what()" for a std::exception, "const char*: text" for a thrown C
// string, and for anything else that its type is not a std::exception.
extern "C" EMSCRIPTEN_KEEPALIVE const char* raster_exception_text(int thrown) {
  static std::string text;
  try {
    throw_again(thrown);
  } catch (const std::exception& exception) {
    text = readable(typeid(exception).name()) + ": " + exception.what();
  } catch (const char* what) {
    text = std::string("const char*: ") + what;
  } catch (...) {
    text = "of a type not derived from std::exception";
  }
  return text.c_str();
}
