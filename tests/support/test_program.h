// Test helpers: a whole Program on a scripted console and a scripted random
// source, and temporary files.
#pragma once

#include <string>
#include <vector>

#include "app/program.h"
#include "generation/random.h"
#include "support/scripted_backend.h"
#include "support/scripted_random.h"

struct TestProgram {
  ScriptedBackend keys;
  ScriptedRandom random;
  Program program;

  // Start-up done, settings from these arguments (argv[0] is supplied).
  explicit TestProgram(const std::vector<std::string>& arguments = {}, std::vector<int> random_values = {});

  Console& console() { return program.console; }
  const Screen& screen() const { return program.console.screen; }
};

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes away.
struct TempDir {
  std::string path;
  TempDir();
  ~TempDir();
  std::string File(const std::string& name) const { return path + "/" + name; }
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

// A file of tests/data, whole.
std::string Fixture(const std::string& name);

// The text with ESC shown as "\e" and CR LF as "\r\n", for readable failures.
std::string Visible(const std::string& bytes);
