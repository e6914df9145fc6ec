/*
 * Builds XML trees on libxml2 through shared handles and writes them out as text. A created node
 * starts detached and is owned by its handles; a successful append passes ownership to the tree
 * through JoinTree, after which the handles just refer to it. A document needs its root element
 * before it accepts texts or processing instructions. Refused appends return a null DOM_NODE
 * instead of throwing.
 */
#include "crateloom/vsf/dom.h"

#include <libxml/tree.h>

#include "crateloom/vsf/lib.h"

namespace VSF {

namespace detail {

// One record is shared by the copies of a handle, so a change of ownership made through one copy
// is seen by the others. inTree decides who frees the node: the last handle when false, the tree
// when true.
struct DOM_NODE_IMPL {
    DOM_NODE_IMPL(xmlNodePtr node, bool inTree) : node(node), inTree(inTree) {}
    ~DOM_NODE_IMPL()
    {
        if (node != nullptr && !inTree) {
            xmlFreeNode(node);
        }
    }
    // A copied record would free the same node twice.
    DOM_NODE_IMPL(const DOM_NODE_IMPL&) = delete;
    DOM_NODE_IMPL& operator=(const DOM_NODE_IMPL&) = delete;

    xmlNodePtr node;
    bool inTree;
};

struct DOM_DOCUMENT_IMPL {
    ~DOM_DOCUMENT_IMPL() { Free(); }
    // Resetting the pointer lets Clear run before the destructor without a double free, and marks
    // the document as empty.
    void Free()
    {
        if (document != nullptr) {
            xmlFreeDoc(document);
            document = nullptr;
        }
    }
    xmlDocPtr document = nullptr;
};

} // namespace detail

namespace {

const xmlChar* ToXml(const std::string& text)
{
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

// The walk starts at node itself, so an element counts as being inside itself.
bool IsInside(xmlNodePtr node, xmlNodePtr ancestor)
{
    for (xmlNodePtr n = node; n != nullptr; n = n->parent) {
        if (n == ancestor) {
            return true;
        }
    }
    return false;
}

} // namespace

// ---- Owned nodes -------------------------------------------------------------------------

DOM_OWNED_NODE::DOM_OWNED_NODE(xmlNodePtr node, bool inTree)
    : impl_(node == nullptr ? nullptr : std::make_shared<detail::DOM_NODE_IMPL>(node, inTree))
{
}

bool DOM_OWNED_NODE::IsNullNode() const
{
    return impl_ == nullptr || impl_->node == nullptr;
}

xmlNodePtr DOM_OWNED_NODE::Node() const
{
    return impl_ == nullptr ? nullptr : impl_->node;
}

// The tree now owns the node. libxml2 merges a text node into an adjacent text node and
// frees it, so the handle follows the node that is actually in the tree.
void DOM_OWNED_NODE::JoinTree(xmlNodePtr placed) const
{
    impl_->node = placed;
    impl_->inTree = true;
}

// ---- Elements ----------------------------------------------------------------------------

void DOM_ELEMENT::SetAttribute(const std::string& name, const std::string& value)
{
    if (!IsNullNode()) {
        xmlSetProp(Node(), ToXml(name), ToXml(value));
    }
}

void DOM_ELEMENT::SetAttribute(const std::string& name, int value)
{
    SetAttribute(name, LIB::DecimalText(value));
}

void DOM_ELEMENT::SetAttribute(const std::string& name, unsigned value)
{
    SetAttribute(name, LIB::DecimalText(value));
}

DOM_NODE DOM_ELEMENT::AppendChild(const DOM_ELEMENT& child)
{
    if (IsNullNode() || child.IsNullNode()) {
        return DOM_NODE();
    }
    xmlNodePtr parent = Node();
    xmlNodePtr node = child.Node();
    // A node with a parent stays where it is and a copy is added; so does an ancestor of
    // this element, which cannot become its own descendant.
    if (node->parent != nullptr || IsInside(parent, node)) {
        // The copy is deep and made for the parent's document, and child keeps pointing at the
        // original. Appending a detached element to its own child would otherwise close a loop in
        // the tree.
        xmlNodePtr copy = xmlDocCopyNode(node, parent->doc, 1);
        return DOM_NODE(copy == nullptr ? nullptr : xmlAddChild(parent, copy));
    }
    xmlNodePtr placed = xmlAddChild(parent, node);
    // On failure inTree stays false, so the handle still frees the node.
    if (placed != nullptr) {
        child.JoinTree(placed);
    }
    return DOM_NODE(placed);
}

DOM_NODE DOM_ELEMENT::AppendChild(const DOM_TEXT& child)
{
    // A text that already has a parent is refused, not copied as an element would be, so a second
    // place needs its own text node.
    if (IsNullNode() || child.IsNullNode() || child.Node()->parent != nullptr) {
        return DOM_NODE();
    }
    xmlNodePtr placed = xmlAddChild(Node(), child.Node());
    if (placed != nullptr) {
        child.JoinTree(placed);
    }
    return DOM_NODE(placed);
}

// ---- Documents ---------------------------------------------------------------------------

DOM_DOCUMENT::DOM_DOCUMENT() : impl_(std::make_shared<detail::DOM_DOCUMENT_IMPL>()) {}

bool DOM_DOCUMENT::IsNullNode() const
{
    return impl_->document == nullptr;
}

DOM_ELEMENT DOM_DOCUMENT::RootElement() const
{
    if (impl_->document == nullptr) {
        return DOM_ELEMENT();
    }
    // Passing true keeps this handle from freeing the root, which belongs to the document. A
    // document without a root gives a null element.
    return DOM_ELEMENT(xmlDocGetRootElement(impl_->document), true);
}

DOM_ELEMENT DOM_DOCUMENT::FirstChildElement() const
{
    return RootElement();
}

DOM_ELEMENT DOM_DOCUMENT::CreateElement(const std::string& name) const
{
    // The node belongs to no document yet, so it can be appended to a different DOM_DOCUMENT than
    // the one that created it.
    return DOM_ELEMENT(xmlNewNode(nullptr, ToXml(name)), false);
}

DOM_TEXT DOM_DOCUMENT::CreateTextNode(const std::string& text) const
{
    return DOM_TEXT(xmlNewText(ToXml(text)), false);
}

DOM_PROCESSING_INSTRUCTION DOM_DOCUMENT::CreateProcessingInstruction(const std::string& target,
                                                                     const std::string& data) const
{
    return DOM_PROCESSING_INSTRUCTION(xmlNewPI(ToXml(target), ToXml(data)), false);
}

void DOM_DOCUMENT::Clear()
{
    impl_->Free();
}

DOM_ELEMENT NewRoot(DOM_DOCUMENT& document, const char* name)
{
    // Clearing comes first because AppendChild refuses an element while the document has a root.
    document.Clear();
    DOM_ELEMENT root = document.CreateElement(name);
    document.AppendChild(root);
    return root;
}

void DOM_DOCUMENT::EnsureDocument()
{
    if (impl_->document == nullptr) {
        impl_->document = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    }
}

DOM_NODE DOM_DOCUMENT::AppendChild(const DOM_ELEMENT& element)
{
    if (element.IsNullNode()) {
        return DOM_NODE();
    }
    EnsureDocument();
    // Without the root check xmlDocSetRootElement would replace the existing root.
    if (impl_->document == nullptr || xmlDocGetRootElement(impl_->document) != nullptr) {
        return DOM_NODE();
    }
    xmlNodePtr node = element.Node();
    if (node->parent != nullptr) {
        xmlNodePtr copy = xmlDocCopyNode(node, impl_->document, 1);
        if (copy == nullptr) {
            return DOM_NODE();
        }
        xmlDocSetRootElement(impl_->document, copy);
        return DOM_NODE(copy);
    }
    xmlDocSetRootElement(impl_->document, node);
    element.JoinTree(node);
    return DOM_NODE(node);
}

DOM_NODE DOM_DOCUMENT::AppendChild(const DOM_TEXT& text)
{
    return AppendUnderRoot(text);
}

DOM_NODE DOM_DOCUMENT::AppendChild(const DOM_PROCESSING_INSTRUCTION& instruction)
{
    return AppendUnderRoot(instruction);
}

DOM_NODE DOM_DOCUMENT::AppendUnderRoot(const DOM_OWNED_NODE& node)
{
    if (node.IsNullNode() || node.Node()->parent != nullptr) {
        return DOM_NODE();
    }
    // Runs before the root check, so a refused append can still leave a libxml2 document without a
    // root, and IsNullNode then returns false.
    EnsureDocument();
    xmlNodePtr root = impl_->document == nullptr ? nullptr : xmlDocGetRootElement(impl_->document);
    if (root == nullptr) {
        return DOM_NODE();
    }
    xmlNodePtr placed = xmlAddChild(root, node.Node());
    if (placed != nullptr) {
        node.JoinTree(placed);
    }
    return DOM_NODE(placed);
}

std::string DOM_DOCUMENT::ToString(int indent) const
{
    if (impl_->document == nullptr) {
        return {};
    }
    // Must outlive the dump, since libxml2 gets just the pointer. An indent of 0 still formats
    // with line breaks but adds no leading spaces.
    const std::string indentText(indent > 0 ? static_cast<std::size_t>(indent) : 0U, ' ');
    const int savedIndentOutput = xmlIndentTreeOutput;
    const char* savedIndentString = xmlTreeIndentString;
    xmlIndentTreeOutput = 1;
    xmlTreeIndentString = indentText.c_str();
    xmlChar* memory = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(impl_->document, &memory, &size, "UTF-8", indent >= 0 ? 1 : 0);
    // Restored before indentText is destroyed, otherwise the global would point to freed memory.
    xmlIndentTreeOutput = savedIndentOutput;
    xmlTreeIndentString = savedIndentString;
    // A failed dump leaves memory null and gives an empty text; otherwise the bytes are copied
    // before libxml2's buffer is freed.
    std::string text = memory == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(memory), size);
    xmlFree(memory);
    return text;
}

} // namespace VSF
