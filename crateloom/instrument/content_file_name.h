#pragma once
// A content file name on the keyboard: name, icon id and extension, written "name.iconid.ext".

#include <string>

namespace Instrument::ModelSpec {

class ContentFileName {
public:
    ContentFileName() = default;
    // Splits a whole file name from the right: the text after the last "." is the extension,
    // the text between the two last dots the icon id, the rest the name. A name with one dot has
    // no icon id; a name without a dot is all name.
    explicit ContentFileName(const std::string& fileName);
    // One leading "." of the icon id and of the extension is dropped.
    ContentFileName(const std::string& name, const std::string& iconId, const std::string& extension);

    // The content file name "name.<iconId>._": the given icon id, with a placeholder name and extension.
    static ContentFileName fromIconId(const std::string& iconId);

    const std::string& name() const { return name_; }
    const std::string& iconId() const { return iconId_; }
    const std::string& extension() const { return extension_; }

    void setName(const std::string& name) { name_ = name; }
    void setIconId(const std::string& iconId);
    void setExtension(const std::string& extension);

    // "name.iconid.ext".
    std::string toNameIconIdExt() const;

private:
    std::string name_;
    std::string iconId_;
    std::string extension_;
};

} // namespace Instrument::ModelSpec
