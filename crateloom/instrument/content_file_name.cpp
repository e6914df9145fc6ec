/*
 * Splits a file name at its last two dots into name, icon id and extension, and joins the three
 * again. The setters and the three-part constructor drop one leading dot from an icon id or
 * extension, because the join writes the dots itself.
 */
#include "crateloom/instrument/content_file_name.h"

namespace Instrument::ModelSpec {

namespace {
std::string withoutLeadingDot(const std::string& text)
{
    return !text.empty() && text.front() == '.' ? text.substr(1) : text;
}
} // namespace

ContentFileName::ContentFileName(const std::string& fileName)
{
    // Cuts from the right, so dots in the name survive: "a.b.X99.sty" gives "a.b", "X99" and
    // "sty", while "a.sty" leaves the icon id empty.
    const std::size_t lastDot = fileName.rfind('.');
    if (lastDot == std::string::npos) {
        name_ = fileName;
        return;
    }
    extension_ = fileName.substr(lastDot + 1);
    const std::string rest = fileName.substr(0, lastDot);
    const std::size_t iconDot = rest.rfind('.');
    if (iconDot == std::string::npos) {
        name_ = rest;
        return;
    }
    name_ = rest.substr(0, iconDot);
    iconId_ = rest.substr(iconDot + 1);
}

ContentFileName::ContentFileName(const std::string& name, const std::string& iconId, const std::string& extension)
    : name_(name), iconId_(withoutLeadingDot(iconId)), extension_(withoutLeadingDot(extension))
{
}

ContentFileName ContentFileName::fromIconId(const std::string& iconId)
{
    // Built field by field, so that an icon id holding a dot stays whole.
    ContentFileName result;
    result.name_ = "name";
    result.iconId_ = iconId;
    result.extension_ = "_";
    return result;
}

void ContentFileName::setIconId(const std::string& iconId)
{
    iconId_ = withoutLeadingDot(iconId);
}

void ContentFileName::setExtension(const std::string& extension)
{
    extension_ = withoutLeadingDot(extension);
}

std::string ContentFileName::toNameIconIdExt() const
{
    // Both dots are written even when a part is empty: "a" and "sty" without an icon id give
    // "a..sty".
    return name_ + "." + iconId_ + "." + extension_;
}

} // namespace Instrument::ModelSpec
