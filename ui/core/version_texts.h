// The version lines the about boxes show, from the numbers the build compiles in.
#pragma once

#include <string>

namespace tavel::ui {

struct VersionNumbers {
  int major = 0;
  int minor = 0;
  int patch = 0;
  int build = 0;
};

// This build's numbers (the CMake project version and build number).
VersionNumbers BuildVersion();

std::string VerText(const VersionNumbers& v);    // "Ver 1.2.3"
std::string BuildText(const VersionNumbers& v);  // "Build 4"
// "Quorel Ver 1.2.3 (Build 4)": the program's line of an about box.
std::string ProgramVersionLine(const VersionNumbers& v);
// "DLL Version 1.2.3 (Build 4)": the engine library's line.
std::string EngineVersionLine(const VersionNumbers& v);

}  // namespace tavel::ui
