/*
 * Finds the window host's shared module, loads it and hands it the program through one entry point
 * looked up by name. A missing module, a failed load and a missing entry all end in the same
 * message, each with its own reason.
 */
#include "window_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdio>
#include <string>

#include "window_main.h"

namespace launcher {

namespace {

constexpr const char* kModuleFile = WINDOW_MODULE_FILE;
constexpr const char* kModuleDirFromProgram = WINDOW_MODULE_DIR_FROM_PROGRAM;

std::string ProgramFolder() {
  std::array<char, PATH_MAX> path{};
  // readlink adds no terminator; the length it returns marks the end of the path.
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return ".";
  const std::string program(path.data(), static_cast<std::size_t>(length));
  // Cuts from the last slash on: /usr/bin/appgen gives /usr/bin.
  return program.substr(0, program.rfind('/'));
}

void* LoadModule(std::string& error) {
  const std::string folder = ProgramFolder();
  for (const std::string& path :
       {folder + "/" + kModuleFile, folder + "/" + kModuleDirFromProgram + "/" + kModuleFile}) {
    // Only an absent file leads on to the second place. One that is there but fails to load ends
    // the search, so its own error is reported.
    if (access(path.c_str(), F_OK) != 0) continue;
    if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
    error = dlerror();
    return nullptr;
  }
  error = std::string("the window host ") + kModuleFile + " is not installed";
  return nullptr;
}

}  // namespace

int RunInWindowModule(const ProgramInfo& program) {
  std::string error;
  void* module = LoadModule(error);
  void* entry = module != nullptr ? dlsym(module, console::window::kEntryName) : nullptr;
  if (entry == nullptr) {
    // dlsym's error is fetched only when the module loaded. LoadModule has already taken dlopen's,
    // and a second dlerror could return null, which a std::string must not be given.
    if (module != nullptr) error = dlerror();
    std::fprintf(stderr,
                 "%s: cannot open a window: %s (the window needs the Debian package appgen-window, or libsdl2-2.0-0 "
                 "for a build from source); '%s --terminal' runs it in the terminal\n",
                 program.name, error.c_str(), program.name);
    return kCannotStartStatus;
  }
  return reinterpret_cast<console::window::RunInWindowEntry>(entry)(program.name, program.run);
}

}  // namespace launcher
