// A window program's link to the running keyboard engine (BindEngine): the engine
// library's exports looked up by name. An export that cannot be found stays absent and
// every call through it is skipped, so a program runs on without the engine.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tavel::ui {

class EngineLink {
 public:
  // Finds an export by name; null when absent.
  using Resolver = std::function<void*(const char* name)>;

  // Runs a call that changes the engine. The engine tells the suite's windows of the
  // change before its setter returns, and one of them may be this program's: a program
  // that receives messages on its own thread passes a caller that keeps serving them.
  using Caller = std::function<void(const std::function<void()>& call)>;

  // Looks every export up again; the previous ones are forgotten.
  void Bind(const Resolver& resolve);
  void SetCaller(Caller caller) { caller_ = std::move(caller); }
  // Whether any export was found.
  bool bound() const;

  // Each call answers nothing when its export is absent.
  std::optional<bool> TamilMode() const;
  std::optional<bool> ToggleTamilMode() const;
  std::optional<int> Layout() const;
  std::optional<int> Encoding() const;
  // False when the export is absent.
  bool SetLayout(int layout) const;
  bool SetEncoding(int encoding) const;
  std::optional<std::string> LayoutName(int layout) const;
  std::optional<std::string> EncodingName(int encoding) const;

  // Brings the engine's Tamil mode for this program to `on`, toggling only when the
  // engine answers the other mode. False when the engine could not be asked.
  bool AlignTamilMode(bool on) const;

 private:
  void Call(const std::function<void()>& call) const;

  using Flag = uint8_t (*)();
  using Number = int32_t (*)();
  using SetNumber = uint8_t (*)(int32_t);
  using Name = const char* (*)(int32_t);
  Flag isTamilMode_ = nullptr;
  Flag toggleKB_ = nullptr;
  Number getKbdType_ = nullptr;
  SetNumber setKbdType_ = nullptr;
  Number getCharSet_ = nullptr;
  SetNumber setCharSet_ = nullptr;
  Name getKbdTypeName_ = nullptr;
  Name getCharSetName_ = nullptr;
  Caller caller_;
};

}  // namespace tavel::ui
