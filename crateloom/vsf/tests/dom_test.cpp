/*
 * Builds small XML trees through the DOM handle classes and checks them mostly by their serialised
 * text. Handles refer to shared nodes, so the tests look at what happens to a node when it is
 * appended, copied, merged or cleared while handles to it still exist. Operations that are refused
 * return a null handle and leave the tree as it was. Several tests prove independence by clearing
 * the source document before they read the result.
 */
#include "crateloom/vsf/dom.h"

#include <gtest/gtest.h>

namespace VSF::dom_test {
namespace {

// Starts the text of each document that has a root; an empty document gives an empty string
// without it.
const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Mixes both build orders on purpose of coverage: the root joins the document first and is filled
// through its handle afterwards, while the children get their content before they are attached.
DOM_DOCUMENT SmallDocument()
{
    DOM_DOCUMENT document;
    DOM_ELEMENT root = document.CreateElement("uvf:voiceData");
    document.AppendChild(root);
    DOM_ELEMENT child = document.CreateElement("voiceType");
    child.AppendChild(document.CreateTextNode("FM"));
    root.AppendChild(child);
    DOM_ELEMENT nested = document.CreateElement("voiceCommon");
    nested.SetAttribute("number", 3);
    nested.AppendChild(document.CreateElement("volume"));
    root.AppendChild(nested);
    return document;
}

// An indent of -1 puts the tree on one line, 0 breaks lines without spaces, and 1 adds one space
// per level. An element holding just text stays on one line in the three forms, and the output
// ends with a line feed.
struct IndentCase {
    int indent;
    std::string text;
};

class VsfDomToStringTest : public ::testing::TestWithParam<IndentCase> {};

TEST_P(VsfDomToStringTest, Serialises)
{
    EXPECT_EQ(SmallDocument().ToString(GetParam().indent), declaration + GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Vsf, VsfDomToStringTest,
    ::testing::Values(
        IndentCase{-1, "<uvf:voiceData><voiceType>FM</voiceType><voiceCommon number=\"3\"><volume/></voiceCommon>"
                       "</uvf:voiceData>\n"},
        IndentCase{0, "<uvf:voiceData>\n<voiceType>FM</voiceType>\n<voiceCommon number=\"3\">\n<volume/>\n"
                      "</voiceCommon>\n</uvf:voiceData>\n"},
        IndentCase{1, "<uvf:voiceData>\n <voiceType>FM</voiceType>\n <voiceCommon number=\"3\">\n  <volume/>\n"
                      " </voiceCommon>\n</uvf:voiceData>\n"}));

TEST(VsfDom, EmptyDocument)
{
    DOM_DOCUMENT document;
    EXPECT_TRUE(document.IsNullNode());
    EXPECT_TRUE(document.RootElement().IsNullNode());
    EXPECT_EQ(document.ToString(1), "");
}

// A document holds one root element. The refused append is visible in the null result, and the
// text shows that the first root is untouched.
TEST(VsfDom, SecondRootIsRefused)
{
    DOM_DOCUMENT document;
    EXPECT_FALSE(document.AppendChild(document.CreateElement("a")).IsNullNode());
    EXPECT_TRUE(document.AppendChild(document.CreateElement("b")).IsNullNode());
    EXPECT_EQ(document.ToString(-1), declaration + "<a/>\n");
}

TEST(VsfDom, TextWithoutRootIsRefused)
{
    DOM_DOCUMENT document;
    EXPECT_TRUE(document.AppendChild(document.CreateTextNode("x")).IsNullNode());
    EXPECT_TRUE(document.RootElement().IsNullNode());
}

// Once a root exists, text and processing instructions appended to the document become children of
// the root, after its present content. Without a root there is no such place, so the previous test
// expects a refusal.
TEST(VsfDom, TextAndInstructionGoUnderTheRoot)
{
    DOM_DOCUMENT document;
    document.AppendChild(document.CreateElement("a"));
    EXPECT_FALSE(document.AppendChild(document.CreateTextNode("x")).IsNullNode());
    EXPECT_FALSE(document.AppendChild(document.CreateProcessingInstruction("p", "d")).IsNullNode());
    EXPECT_EQ(document.ToString(-1), declaration + "<a>x<?p d?></a>\n");
}

TEST(VsfDom, AdjacentTextsMergeAndTheHandleStaysUsable)
{
    DOM_DOCUMENT document;
    DOM_ELEMENT root = document.CreateElement("a");
    document.AppendChild(root);
    DOM_TEXT first = document.CreateTextNode("x");
    DOM_TEXT second = document.CreateTextNode("y");
    root.AppendChild(first);
    root.AppendChild(second); // libxml2 merges it into the first text node
    // Merging makes libxml2 free the appended text node, so the handle must not go on pointing at
    // that node.
    EXPECT_FALSE(second.IsNullNode());
    EXPECT_EQ(document.ToString(-1), declaration + "<a>xy</a>\n");
}

TEST(VsfDom, AppendingAnotherDocumentsRootInsertsADeepCopy)
{
    DOM_DOCUMENT child = SmallDocument();
    DOM_DOCUMENT parent;
    DOM_ELEMENT root = parent.CreateElement("root");
    parent.AppendChild(root);
    EXPECT_FALSE(root.AppendChild(child.FirstChildElement()).IsNullNode());
    // Taken before Clear, because the source serialises to an empty string afterwards.
    const std::string before = child.ToString(-1);
    child.Clear();
    EXPECT_TRUE(child.IsNullNode());
    // Cuts the declaration from the front and the final line feed from the end, which leaves the
    // bare element as it should appear inside the new root.
    EXPECT_EQ(parent.ToString(-1), declaration + "<root>" + before.substr(declaration.size(), before.size() - declaration.size() - 1) + "</root>\n");
}

TEST(VsfDom, AnElementWithAParentBecomesRootAsACopy)
{
    DOM_DOCUMENT source = SmallDocument();
    DOM_DOCUMENT copy;
    // The root still belongs to `source`. The copy has to survive the Clear below, so the two
    // documents may not share nodes.
    copy.AppendChild(source.RootElement());
    source.Clear();
    EXPECT_EQ(copy.ToString(-1).find("<uvf:voiceData><voiceType>FM"), declaration.size());
}

// Copying a DOM_DOCUMENT copies the handle and not the tree, so clearing through one object
// empties the other.
TEST(VsfDom, ClearIsSeenByEveryHandle)
{
    DOM_DOCUMENT document = SmallDocument();
    DOM_DOCUMENT shared = document;
    document.Clear();
    EXPECT_TRUE(shared.IsNullNode());
    EXPECT_EQ(shared.ToString(0), "");
}

TEST(VsfDom, DetachedNodesAreFreedWithTheirLastHandle)
{
    DOM_DOCUMENT document;
    {
        DOM_ELEMENT lonely = document.CreateElement("x");
        // After this append `y` belongs to `x`. The temporary handle to `y` ends here and must not
        // free it.
        lonely.AppendChild(document.CreateElement("y"));
        DOM_TEXT text = document.CreateTextNode("t");
        DOM_PROCESSING_INSTRUCTION pi = document.CreateProcessingInstruction("p", "d");
    } // the sanitizer build reports a leak or double free here if ownership is wrong
    SUCCEED();
}

TEST(VsfDom, AttributesReplaceAndFormatNumbers)
{
    DOM_DOCUMENT document;
    DOM_ELEMENT root = document.CreateElement("a");
    document.AppendChild(root);
    root.SetAttribute("n", -5);
    // Replaces the -5 set before. The value is above the largest 32-bit signed int, so it also
    // shows that unsigned numbers are not printed as negative.
    root.SetAttribute("n", 4000000000U);
    root.SetAttribute("xsi:type", std::string("uvf:FM"));
    EXPECT_EQ(document.ToString(-1), declaration + "<a n=\"4000000000\" xsi:type=\"uvf:FM\"/>\n");
}

// A null handle may be the target or the argument: both appends give a null handle, and the
// document stays empty.
TEST(VsfDom, OperationsOnNullHandlesDoNothing)
{
    DOM_ELEMENT null;
    DOM_DOCUMENT document;
    null.SetAttribute("a", 1);
    EXPECT_TRUE(null.AppendChild(document.CreateElement("x")).IsNullNode());
    EXPECT_TRUE(document.AppendChild(null).IsNullNode());
    EXPECT_TRUE(document.IsNullNode());
}

TEST(VsfDom, AnElementCannotBecomeItsOwnDescendant)
{
    DOM_DOCUMENT document;
    DOM_ELEMENT a = document.CreateElement("a");
    DOM_ELEMENT b = document.CreateElement("b");
    a.AppendChild(b);
    // Linking `a` itself here would close a loop. The copy is taken while `a` holds only `b`,
    // hence the inner <a><b/></a> in the expected text.
    b.AppendChild(a); // a has no parent but is b's ancestor: a copy goes in
    document.AppendChild(a);
    EXPECT_EQ(document.ToString(-1), declaration + "<a><b><a><b/></a></b></a>\n");
}

} // namespace
} // namespace VSF::dom_test
