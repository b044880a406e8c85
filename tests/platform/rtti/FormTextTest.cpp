// Text form definitions: building a component tree, and the errors.
#include <gtest/gtest.h>

#include <memory>

#include "platform/classes/UITypes.h"
#include "platform/rtti/FormText.h"
#include "platform/rtti/Resources.h"
#include "tests/platform/rtti/StreamClasses.h"

namespace {

// The definition uses every syntax the reader must handle: a string built from quoted pieces,
// #13#10 character codes and a + continuation, a doubled quote for an apostrophe, a $ hex number,
// a Lines.Strings list in parentheses, a set in brackets, a collection in angle brackets with a
// nested collection, dotted sub-object paths, an identifier value (clBtnFace), handler names, and
// a forward reference (Panel1's Partner names Grid1, which is created later).
const char* const kForm = R"(object frmTest: TTestForm
  Caption = 'Two'#13#10'lines, it''s '
    + 'Ярд'
  OnCreate = FormCreate
  object Panel1: TTestControl
    Caption = 'Panel'
    Color = $00FF8000
    Lines.Strings = (
      'first'
      'second')
    Partner = Grid1
    OnClick = Panel1Click
    object Grid1: TTestGridControl
      Partner = Panel1
      Ratio = 0.75
      Options = [tsItalic, tsStrikeOut]
      Columns = <
        item
          FieldName = 'Name'
          Title.Caption = 'Player'
          Title.Font.Style = [tsBold]
          Width = -1
          Footers = <
            item
              ValueType = vtCount
            end>
        end
        item
          FieldName = 'Score'
          Stamp = 45000.5d
          Visible = False
        end>
    end
  end
  object Extra: TTestControl
    Color = clBtnFace
  end
end
)";

}  // namespace

// Reads kForm into an existing root, then checks ownership, parenting, every property syntax,
// reference fixup, handler binding and the order of Loaded calls.
TEST(FormText, DefinitionBuildsTheComponentTree) {
    RegisterStreamTestClasses();
    // gLoadedLog is global and shared by every test, so clearing it first leaves only the Loaded
    // calls of this read.
    gLoadedLog.clear();
    TTestForm form(nullptr);
    // The last argument is the name the reader puts in front of its error messages, as
    // FailuresNameTheCauseAndLine checks with bad.form.
    ReadComponentDefinition(&form, kForm, "test.form");

    EXPECT_EQ(form.Name(), "frmTest");
    EXPECT_EQ(form.Caption, "Two\r\nlines, it's " + FromUtf8Literal("Ярд"));
    // Grid1 is nested in Panel1 but still owned by the root, so the three are Panel1, Grid1 and
    // Extra.
    ASSERT_EQ(form.ComponentCount(), 3);  // every component is owned by the root
    ASSERT_TRUE(form.Panel1);
    ASSERT_TRUE(form.Grid1);
    // Components are owned in the order their object blocks appear in the text.
    EXPECT_EQ(form.Components(0), form.Panel1);
    EXPECT_EQ(form.Components(1), form.Grid1);
    EXPECT_EQ(form.Components(2)->Name(), "Extra");
    EXPECT_EQ(static_cast<TTestControl*>(form.Components(2))->Color, clBtnFace);

    // Nesting gives the parent, before the properties are set.
    EXPECT_EQ(form.Panel1->ParentSeen, &form);
    EXPECT_EQ(form.Grid1->ParentSeen, form.Panel1);
    // TTestControl::SetParentComponent records InState(csLoading), so true here means csLoading
    // was already set when the parent was assigned.
    EXPECT_TRUE(form.Grid1->LoadingWhenParented);

    EXPECT_EQ(form.Panel1->Caption, "Panel");
    // $00FF8000 is read as the hex number 0x00FF8000.
    EXPECT_EQ(form.Panel1->Color, 0x00FF8000);
    EXPECT_EQ(form.Panel1->Lines()->Count(), 2);
    EXPECT_EQ(form.Panel1->Lines()->Strings(1), "second");
    EXPECT_EQ(form.Grid1->Ratio, 0.75);
    // The published default for Options is {tsBold}, but the text's set replaces it rather than
    // adding to it, so tsBold is absent.
    EXPECT_EQ(form.Grid1->Options, (TTestStyles{tsItalic, tsStrikeOut}));

    ASSERT_EQ(form.Grid1->Columns()->Count(), 2);
    auto* c0 = static_cast<TTestColumn*>(form.Grid1->Columns()->Items(0));
    auto* c1 = static_cast<TTestColumn*>(form.Grid1->Columns()->Items(1));
    EXPECT_EQ(c0->FieldName, "Name");
    EXPECT_EQ(c0->Title()->Caption, "Player");
    EXPECT_EQ(c0->Title()->Font()->Style, TTestStyles{tsBold});
    EXPECT_EQ(c0->Width, -1);
    ASSERT_EQ(c0->Footers()->Count(), 1);
    EXPECT_EQ(static_cast<TTestFooter*>(c0->Footers()->Items(0))->ValueType, vtCount);
    // Stamp is written 45000.5d in the text and must read back as the plain double 45000.5.
    EXPECT_EQ(c1->Stamp, 45000.5);
    // Visible starts as true in TTestColumn, so False here shows that the text value was applied.
    EXPECT_FALSE(c1->Visible);

    // References, the later one included, are resolved before any Loaded.
    EXPECT_EQ(form.Panel1->Partner, form.Grid1);
    EXPECT_EQ(form.Grid1->Partner, form.Panel1);
    // TTestControl::Loaded sets PartnerAtLoaded from Partner, so true shows the forward reference
    // to Grid1 was fixed up before Panel1's Loaded ran.
    EXPECT_TRUE(form.Panel1->PartnerAtLoaded);

    // Handlers are bound to the root.
    ASSERT_TRUE(form.Panel1->OnClick);
    // The handler names in the text are bound to the TTestForm methods listed in TESK_HANDLERS,
    // and each of those methods appends its own name to clicks.
    form.Panel1->OnClick(form.Panel1);
    form.OnCreate(&form);
    EXPECT_EQ(form.clicks, (std::vector<AnsiString>{"Panel1Click", "FormCreate"}));

    // Loaded once per component, in creation order; nothing is left loading.
    EXPECT_EQ(gLoadedLog, (std::vector<AnsiString>{"frmTest", "Panel1", "Grid1", "Extra"}));
    // A state of 0 means no csLoading or csReading bit is left on any owned component.
    for (int i = 0; i < form.ComponentCount(); ++i) EXPECT_EQ(form.Components(i)->ComponentState(), 0u);
    EXPECT_EQ(form.ComponentState(), 0u);
}

// Each case reads a bad definition into a fresh root and expects an EReadError whose message
// starts with the file name and contains the listed fragments; it then checks that the root was
// rolled back.
TEST(FormText, FailuresNameTheCauseAndLine) {
    RegisterStreamTestClasses();
    // inMessage holds fragments that must each appear in the message; a fragment such as (3) is
    // the line number the reader reports after the file name.
    struct Case {
        const char* what;
        std::string text;
        std::vector<const char*> inMessage;
        // When true, the root is a TTestSubForm, whose definition must also bind the Panel1 and
        // Grid1 fields it inherits from TTestForm.
        bool subForm = false;  // the root a TTestSubForm
    } cases[] = {
        {"unknown handler", "object f: TTestForm\n  object Panel1: TTestControl\n    OnClick = Panel1Clik\n  end\nend",
         {"Panel1Clik", "(3)", "TTestForm"}},
        {"unknown reference", "object f: TTestForm\n  object Panel1: TTestControl\n    Partner = Nobody\n  end\nend",
         {"Nobody", "(3)"}},
        {"unknown class", "object f: TTestForm\n  object X: TNoSuchControl\n  end\nend", {"TNoSuchControl", "(2)"}},
        {"unknown property", "object f: TTestForm\n  Caption = 'x'\n  Colour = 5\nend", {"Colour", "(3)"}},
        {"wrong root class", "object f: TTestWrapper\nend", {"TTestWrapper"}},
        {"duplicate name", "object f: TTestForm\n  object A: TTestControl\n  end\n  object a: TTestControl\n  end\nend",
         {"(4)"}},
        {"field of another class", "object f: TTestForm\n  object Grid1: TTestControl\n  end\nend", {"Grid1", "(2)"}},
        // A misspelt name would leave the member null until a handler touched it.
        {"member not in the text",
         "object f: TTestForm\n  object Panel1: TTestControl\n    object Grid: TTestGridControl\n    end\n  end\nend",
         {"no component named Grid1", "(1)"}},
        {"member of the ancestor not in the text",
         "object f: TTestSubForm\n  object Panel1: TTestControl\n  end\n  object Extra: TTestControl\n  end\nend",
         {"no component named Grid1", "(1)"}, true},
        {"missing =", "object f: TTestForm\n  Caption 'x'\nend", {"'=' expected", "(2)"}},
        {"unterminated string", "object f: TTestForm\n  Caption = 'x\nend", {"Unterminated string", "(2)"}},
        {"missing end", "object f: TTestForm\n  Caption = 'x'\n", {"'end' expected"}},
        {"property after a child", "object f: TTestForm\n  object A: TTestControl\n  end\n  Caption = 'x'\nend",
         {"(4)"}},
        {"not a definition", "Caption = 'x'", {"'object' expected", "(1)"}},
        {"bad number", "object f: TTestForm\n  Tag = 12ab\nend", {"Invalid number"}},
        {"huge number", "object f: TTestForm\n  Tag = 99999999999999999999\nend", {"Number too large"}},
        {"text after end", "object f: TTestForm\nend\nend", {"(3)"}},
        {"deep nesting", "object f: TTestForm\n  Tag = " + std::string(100000, '(') + "\nend", {"nested too deep"}},
        {"identifier too long", "object f: TTestForm\n  Caption = " + std::string(256, 'x') + "\nend",
         {"Identifier too long", "(2)"}},
        // The child renames itself before the read fails: its field must not
        // keep pointing at it once it is freed.
        {"renamed, then bad", "object f: TTestForm\n  object Panel1: TTestControl\n    Name = 'Other'\n"
                              "    Colour = 1\n  end\nend",
         {"Colour", "(4)"}},
    };
    // Some cases in detail: A and a collide, so names compare without letter case.
    // 99999999999999999999 has 20 digits and exceeds 9223372036854775807, the largest int64. The
    // 100000 open parentheses must be refused rather than followed. A form field that nothing
    // binds is reported at (1), the root's line.
    for (const Case& k : cases) {
        gLoadedLog.clear();
        // Each case gets a fresh root, so one failure cannot leak into the next; the unique_ptr
        // holds a TTestSubForm through its TTestForm base.
        std::unique_ptr<TTestForm> root(k.subForm ? new TTestSubForm(nullptr) : new TTestForm(nullptr));
        TTestForm& form = *root;
        try {
            ReadComponentDefinition(&form, k.text, "bad.form");
            // Reaching this line means the reader accepted the bad text.
            ADD_FAILURE() << k.what << ": no error";
        } catch (const EReadError& e) {
            // rfind at position 0 tests only for a prefix, so the message must start with the file
            // name and the parenthesis before the line number.
            EXPECT_EQ(e.Message().rfind("bad.form(", 0), 0u) << k.what << ": " << e.Message();
            for (const char* part : k.inMessage)
                EXPECT_NE(e.Message().find(part), std::string::npos) << k.what << ": " << e.Message();
        }
        // A failed load leaves no half-built children and no dangling fields.
        EXPECT_EQ(form.ComponentCount(), 0) << k.what;
        EXPECT_EQ(form.Panel1, nullptr) << k.what;
        EXPECT_EQ(form.Grid1, nullptr) << k.what;
        EXPECT_TRUE(gLoadedLog.empty()) << k.what;
        EXPECT_FALSE(form.InState(csLoading | csReading)) << k.what;
    }
}

// Streams one column with the writer and converts a text definition of the same objects, then
// compares the two streams byte for byte.
TEST(FormText, TextAndBinaryFormsAgree) {
    RegisterStreamTestClasses();
    // The text converter writes the same stream the writer does for the same objects.
    TTestWrapper w(nullptr);
    TTestColumn* c = w.AddColumn();
    c->FieldName = "Name";
    c->Increment = 2.5;
    c->Title()->Font()->Style = {tsBold};
    TMemoryStream written;
    WriteComponent(&written, &w);

    TMemoryStream converted;
    // The text lists exactly what the writer stores. Title.Alignment and Visible equal their
    // published defaults and Font.Size is Stored(false), so all three are absent. Increment
    // appears because IsIncrementStored is true for 2.5. Charset and Color are given by identifier
    // because they are published with charset and color type information.
    ObjectTextToBinary("object TTestWrapper\n"
                       "  Columns = <\n"
                       "    item\n"
                       "      Alignment = taLeft\n"
                       "      FieldName = 'Name'\n"
                       "      Footers = <>\n"
                       "      Increment = 2.5\n"
                       "      Title.Font.Charset = DEFAULT_CHARSET\n"
                       "      Title.Font.Color = clBlack\n"
                       "      Title.Font.Height = -11\n"
                       "      Title.Font.Name = 'Arial'\n"
                       "      Title.Font.Style = [tsBold]\n"
                       "      Width = 64\n"
                       "    end>\n"
                       "end\n",
                       &converted);
    // Comparing the sizes first keeps memcmp inside both buffers.
    ASSERT_EQ(converted.Size(), written.Size());
    EXPECT_EQ(std::memcmp(converted.Memory(), written.Memory(), written.Size()), 0);
}

// The resource name is the class name followed by .form. An unknown name gives an empty resource,
// and reading the form's resource, which is not embedded here, raises EResNotFound with this exact
// message.
TEST(FormText, MissingResource) {
    RegisterStreamTestClasses();
    TTestForm form(nullptr);
    EXPECT_EQ(FormResourceName(&form), "TTestForm.form");
    EXPECT_TRUE(EmbeddedResource("no such file").empty());
    try {
        ReadComponentResource(&form);
        FAIL() << "no error";
    } catch (const EResNotFound& e) {
        EXPECT_EQ(e.Message(), "Resource TTestForm.form not found");
    }
}
