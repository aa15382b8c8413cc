// One opened SANE device and its options, found by their well-known names. Internal to
// the scanner layer.
#pragma once

#include <memory>
#include <optional>

#include <sane/sane.h>

#include <QString>

namespace qv {

class TSaneDevice {
 public:
  // Nothing (with the status) when the device cannot be opened.
  static std::unique_ptr<TSaneDevice> Open(const QString& name, SANE_Status* status);
  ~TSaneDevice();
  TSaneDevice(const TSaneDevice&) = delete;
  TSaneDevice& operator=(const TSaneDevice&) = delete;

  SANE_Handle Handle() const { return handle_; }

  // A string option such as "mode"; false when the device has no such settable option or
  // the value is not one of its choices.
  bool SetString(const char* name, const char* value);
  // A numeric option (integer or fixed point), such as "resolution" or "br-y".
  bool SetNumber(const char* name, double value);
  std::optional<double> Number(const char* name) const;

 private:
  explicit TSaneDevice(SANE_Handle handle) : handle_(handle) {}
  // Index and descriptor of an active option; -1 when there is none.
  int Find(const char* name, const SANE_Option_Descriptor** descriptor) const;

  SANE_Handle handle_;
};

}  // namespace qv
