#pragma once
// A small document-object wrapper over libxml2's tree, through which every UVF object builds
// its own XML document. Handles are values: copies share one node or document.

#include <memory>
#include <string>

struct _xmlNode;

namespace VSF {

class DOM_DOCUMENT;
class DOM_ELEMENT;

namespace detail {
struct DOM_NODE_IMPL;
struct DOM_DOCUMENT_IMPL;
} // namespace detail

// A non-owning reference to a node in a tree (what the appends return).
class DOM_NODE {
public:
    DOM_NODE() = default;
    bool IsNullNode() const { return node_ == nullptr; }

private:
    friend class DOM_DOCUMENT;
    friend class DOM_ELEMENT;
    explicit DOM_NODE(_xmlNode* node) : node_(node) {}
    _xmlNode* node_ = nullptr;
};

// A node created by a document. It is freed with its last handle unless it has joined a
// tree; then the tree owns it. Handles into a document are valid while the document lives
// and has not been cleared.
class DOM_OWNED_NODE {
public:
    bool IsNullNode() const;

protected:
    DOM_OWNED_NODE() = default;
    DOM_OWNED_NODE(_xmlNode* node, bool inTree);

    _xmlNode* Node() const;
    void JoinTree(_xmlNode* placed) const;

    friend class DOM_DOCUMENT;
    friend class DOM_ELEMENT;
    std::shared_ptr<detail::DOM_NODE_IMPL> impl_;
};

class DOM_TEXT : public DOM_OWNED_NODE {
public:
    DOM_TEXT() = default;

private:
    friend class DOM_DOCUMENT;
    using DOM_OWNED_NODE::DOM_OWNED_NODE;
};

class DOM_PROCESSING_INSTRUCTION : public DOM_OWNED_NODE {
public:
    DOM_PROCESSING_INSTRUCTION() = default;

private:
    friend class DOM_DOCUMENT;
    using DOM_OWNED_NODE::DOM_OWNED_NODE;
};

class DOM_ELEMENT : public DOM_OWNED_NODE {
public:
    DOM_ELEMENT() = default;

    // Sets or replaces the attribute; nothing on a null element.
    void SetAttribute(const std::string& name, const std::string& value);
    void SetAttribute(const std::string& name, int value);
    void SetAttribute(const std::string& name, unsigned value);

    // Adds `child` as the last child: the node itself when it has no parent, else a deep copy.
    DOM_NODE AppendChild(const DOM_ELEMENT& child);
    DOM_NODE AppendChild(const DOM_TEXT& child);

private:
    friend class DOM_DOCUMENT;
    using DOM_OWNED_NODE::DOM_OWNED_NODE;
};

class DOM_DOCUMENT {
public:
    // An empty document (no libxml2 document until the first append).
    DOM_DOCUMENT();

    bool IsNullNode() const;
    DOM_ELEMENT RootElement() const;
    DOM_ELEMENT FirstChildElement() const;

    // New detached nodes. An element name is taken literally ("uvf:voiceData").
    DOM_ELEMENT CreateElement(const std::string& name) const;
    DOM_TEXT CreateTextNode(const std::string& text) const;
    DOM_PROCESSING_INSTRUCTION CreateProcessingInstruction(const std::string& target, const std::string& data) const;

    // Frees the document now; every handle sharing it sees an empty document.
    void Clear();

    // The first element becomes the root (a deep copy when it has a parent); once there is a
    // root, further elements are refused (null node). Texts and processing instructions go
    // under the root, and are refused while there is none.
    DOM_NODE AppendChild(const DOM_ELEMENT& element);
    DOM_NODE AppendChild(const DOM_TEXT& text);
    DOM_NODE AppendChild(const DOM_PROCESSING_INSTRUCTION& instruction);

    // UTF-8 with the XML declaration; indent < 0: unformatted, else `indent` spaces a level.
    // It sets libxml2's indentation settings for the call, so serialisations must not overlap.
    std::string ToString(int indent) const;

private:
    DOM_NODE AppendUnderRoot(const DOM_OWNED_NODE& node);
    void EnsureDocument();

    std::shared_ptr<detail::DOM_DOCUMENT_IMPL> impl_;
};

// Empties the document and gives it a new root element `name`.
DOM_ELEMENT NewRoot(DOM_DOCUMENT& document, const char* name);

} // namespace VSF
