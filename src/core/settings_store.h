#pragma once
// The settings store as the program uses it: open a key, read and write integers.
// Errors are thrown as StoreError and shown by the front end's handler boundary.
#include <stdexcept>
#include <string>

namespace bw {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual void Open(const std::string& keyPath) = 0;
    virtual int ReadInteger(const std::string& section, const std::string& name,
                            int defaultValue) = 0;
    virtual void WriteInteger(const std::string& section, const std::string& name,
                              int value) = 0;
};

}  // namespace bw
