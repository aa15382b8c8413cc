/*
 * Wraps one opened SANE device handle. Open hands back an owning object only when sane_open
 * succeeds, and the destructor cancels any scan and closes the handle. The two setters and Number
 * each look an option up by name through Find. They then check the descriptor's type, settability
 * and size before calling sane_control_option. Values travel in buffers sized from the
 * descriptor's own size, so the backend never copies past them.
 */
#include "platform/sane_device.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace qv {

std::unique_ptr<TSaneDevice> TSaneDevice::Open(const QString& name, SANE_Status* status) {
  SANE_Handle handle = nullptr;
  QByteArray device = name.toUtf8();
  *status = sane_open(device.constData(), &handle);
  if (*status != SANE_STATUS_GOOD || !handle) return nullptr;
  return std::unique_ptr<TSaneDevice>(new TSaneDevice(handle));
}

TSaneDevice::~TSaneDevice() {
  // Ends any scan still running, then lets the device go.
  sane_cancel(handle_);
  sane_close(handle_);
}

int TSaneDevice::Find(const char* name, const SANE_Option_Descriptor** descriptor) const {
  SANE_Int count = 0;
  // Option 0 holds the number of options, itself included, so real options are searched from index
  // 1.
  if (sane_control_option(handle_, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) return -1;
  for (SANE_Int i = 1; i < count; ++i) {
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, i);
    // An inactive option with a matching name is passed over and the search goes on.
    if (d && d->name && std::strcmp(d->name, name) == 0 && SANE_OPTION_IS_ACTIVE(d->cap)) {
      *descriptor = d;
      return i;
    }
  }
  return -1;
}

bool TSaneDevice::SetString(const char* name, const char* value) {
  const SANE_Option_Descriptor* d = nullptr;
  int index = Find(name, &d);
  // A string option must have a positive size, since the buffer below is built from it.
  if (index < 0 || d->type != SANE_TYPE_STRING || !SANE_OPTION_IS_SETTABLE(d->cap) || d->size <= 0) return false;
  if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
    bool listed = false;
    // The constraint list ends at a null entry, and the value must match one entry exactly, case
    // included.
    for (const SANE_String_Const* s = d->constraint.string_list; s && *s; ++s) listed |= std::strcmp(*s, value) == 0;
    if (!listed) return false;
  }
  // The option's own size: the backend copies that many bytes.
  std::vector<char> buffer(size_t(d->size), '\0');
  // The zero fill leaves the last byte untouched, so a value as long as the option or longer is
  // cut and still terminated: with size 8, "Halftone" becomes "Halfton".
  std::strncpy(buffer.data(), value, buffer.size() - 1);
  return sane_control_option(handle_, index, SANE_ACTION_SET_VALUE, buffer.data(), nullptr) == SANE_STATUS_GOOD;
}

bool TSaneDevice::SetNumber(const char* name, double value) {
  const SANE_Option_Descriptor* d = nullptr;
  int index = Find(name, &d);
  if (index < 0 || !SANE_OPTION_IS_SETTABLE(d->cap) || d->size < SANE_Int(sizeof(SANE_Word))) return false;
  SANE_Word word;
  // An integer option takes the value rounded to nearest, so 24.6 is sent as 25.
  if (d->type == SANE_TYPE_INT) word = SANE_Word(std::lround(value));
  else if (d->type == SANE_TYPE_FIXED) word = SANE_FIX(value);
  else return false;
  // Options that hold a vector take the value in every element.
  std::vector<SANE_Word> words(size_t(d->size) / sizeof(SANE_Word), word);
  return sane_control_option(handle_, index, SANE_ACTION_SET_VALUE, words.data(), nullptr) == SANE_STATUS_GOOD;
}

std::optional<double> TSaneDevice::Number(const char* name) const {
  const SANE_Option_Descriptor* d = nullptr;
  int index = Find(name, &d);
  if (index < 0 || d->size < SANE_Int(sizeof(SANE_Word))) return std::nullopt;
  std::vector<SANE_Word> words(size_t(d->size) / sizeof(SANE_Word));
  if (sane_control_option(handle_, index, SANE_ACTION_GET_VALUE, words.data(), nullptr) != SANE_STATUS_GOOD)
    return std::nullopt;
  // A vector option reports only its first element.
  if (d->type == SANE_TYPE_INT) return double(words[0]);
  if (d->type == SANE_TYPE_FIXED) return SANE_UNFIX(words[0]);
  return std::nullopt;
}

}  // namespace qv
