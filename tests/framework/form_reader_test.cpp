// The form reader: a well-formed description builds its components in stored
// order, parent first, with decoded strings and bound handlers; each kind of
// malformed description fails with an EFormError naming form, line and fault.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/exception.h"
#include "framework/extctrls.h"
#include "framework/form_reader.h"
#include "framework/form_stream_writer.h"
#include "framework/form_text.h"
#include "framework/forms.h"
#include "framework/menus.h"
#include "framework/stdctrls.h"
#include "framework/property_table.h"
#include "platform/headless/headless_platform.h"

namespace {

using namespace vcl;
using Bytes = std::vector<std::uint8_t>;

// Records each property as it is set, with whether the parent was already there.
class TProbe : public TGraphicControl {
public:
    explicit TProbe(TComponent* owner) : TGraphicControl(owner) {}
    // The table is built on the first call and kept in a function-local static, so registration at
    // start-up and later classInfo() calls see the same object.
    static ClassInfo& staticClassInfo() {
        static ClassInfo info = [] {
            ClassInfo c;
            c.name = "TProbe";
            c.parent = &TGraphicControl::staticClassInfo();
            // The reader knows a class by its name alone, so it needs this function to make an
            // instance. The owner goes straight to the constructor.
            c.create = [](TComponent* owner) -> TComponent* { return new TProbe(owner); };
            // The names are listed as alpha, beta, gamma, while kGood sets Gamma, Alpha, Beta. The
            // recorded order therefore shows the description's order and not the table's, and the
            // lower-case keys are found only if lookup ignores case.
            for (const char* n : {"alpha", "beta", "gamma"})
                c.properties[n] = {[n](TComponent& o, const PropValue&, ReadContext&) {
                    // The cast is unchecked. It holds because these setters sit in TProbe's own
                    // table and reach no other class here.
                    auto& p = static_cast<TProbe&>(o);
                    // The parent is looked at while the property is being set, so a reader that
                    // attached the parent afterwards would leave "orphan" here. The value is
                    // ignored, which lets kGood give a number, a string and a set.
                    p.seen.push_back(std::string(n) + (p.Parent() ? " parented" : " orphan"));
                }};
            return c;
        }();
        return info;
    }
    const ClassInfo& classInfo() const override { return staticClassInfo(); }
    std::vector<std::string> seen;
};
// The comma expression registers the class during static initialization, before a test can read a
// description that names TProbe. The bool only gives the call a place to run.
const bool probeRegistered = (registerClass(TProbe::staticClassInfo()), true);
// Referencing TImage links its unit, whose start-up registers the class.
const ClassInfo& imageClass = TImage::staticClassInfo();

class TTestForm : public TForm {
public:
    explicit TTestForm(TComponent* owner) : TForm(owner) {}
    static ClassInfo& staticClassInfo() {
        // No create function is set: the tests make the root form themselves, and readForm fills
        // that existing object.
        static ClassInfo info = [] {
            ClassInfo c;
            c.name = "TTestForm";
            c.parent = &TCustomForm::staticClassInfo();
            return c;
        }();
        return info;
    }
    const ClassInfo& classInfo() const override { return staticClassInfo(); }

    // These start null and are filled by name through the table in published(). Each name must
    // match an object name in the description, and the tests check the pointer before they use it.
    TLabel* Label1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* N1 = nullptr;
    // The handlers append here in the order they run, so one comparison checks which were called,
    // how often and with what arguments.
    std::vector<std::string> calls;

    void Label1Click(TObject* s) { calls.push_back(std::string("click ") + (s == Label1 ? "Label1" : "?")); }
    // The parameter list differs from that of the click handlers. The bad cases use the
    // difference, giving this method to OnClick and N1Click to OnMouseDown.
    void Label1MouseDown(TObject*, TMouseButton, TShiftState, int x, int y) {
        calls.push_back("down " + std::to_string(x) + "," + std::to_string(y));
    }
    void N1Click(TObject*) { calls.push_back("N1"); }

    const Published* published() const override {
        // One table serves every instance, which works because it holds member pointers and not
        // addresses inside one form. Being static, it also outlives the pointer returned below.
        static const Published p = [] {
            Published t;
            // The string is the name a description uses after an event. kGood writes
            // label1mousedown for Label1MouseDown, so the match must ignore case here too.
            table::handler(t, "Label1Click", &TTestForm::Label1Click);
            table::handler(t, "Label1MouseDown", &TTestForm::Label1MouseDown);
            table::handler(t, "N1Click", &TTestForm::N1Click);
            // A field entry ties an object name to the member that receives the component. A new
            // field needs its own entry, or it stays null after reading.
            table::field(t, "Label1", &TTestForm::Label1);
            table::field(t, "PopupMenu1", &TTestForm::PopupMenu1);
            table::field(t, "N1", &TTestForm::N1);
            return t;
        }();
        return &p;
    }
};

class FormReader : public ::testing::Test {
protected:
    platform::headless::HeadlessPlatform& sys = platform::headless::instance();
    std::unique_ptr<TApplication> app;

    // The platform instance is shared by all the tests, so it is reset first and the application
    // is then created on the clean state. In the other order the reset would fall on a platform
    // the new application already uses.
    void SetUp() override {
        sys.reset();
        app = std::make_unique<TApplication>();
    }
    // The form gets the application as its owner, and a raw pointer is returned. The density and
    // truncation tests delete their forms themselves; the others leave them to the owner.
    TTestForm* newForm() { return new TTestForm(app.get()); }
};

// The reading, stream and truncation tests share this text and check its names, order and strings
// literally, so an edit here must be carried into their expectations. The truncation test also
// relies on the single line break after the last end.
const char* const kGood =
    "object TestForm: TTestForm\n"                    // 1
    "  Left = 20\n"                                    // 2
    "  Caption = 'Form'\n"                             // 3
    "  object Probe1: TProbe\n"                        // 4
    "    Gamma = 1\n"                                  // 5
    "    Alpha = 'a'\n"                                // 6
    "    Beta = [x, y]\n"                              // 7
    "  end\n"                                          // 8
    "  object Label1: TLabel\n"                        // 9
    "    Left = 58\n"                                  // 10
    "    Caption = #1053#1072#1089' it''s'#10 +\n"     // 11
    "      'more'\n"                                   // 12
    "    OnClick = Label1Click\n"                      // 13
    "    OnMouseDown = label1mousedown\n"              // 14
    "    PopupMenu = PopupMenu1\n"                     // 15: declared further down
    "  end\n"                                          // 16
    "  object PopupMenu1: TPopupMenu\n"                // 17
    "    object N1: TMenuItem\n"                       // 18
    "      Caption = '\xD0\x97'#1072'x'\n"             // 19
    "      OnClick = N1Click\n"                        // 20
    "    end\n"                                        // 21
    "  end\n"                                          // 22
    "end\n";                                           // 23

// Covers the whole path of a good read: root properties, creation order, property order, decoded
// strings, bound fields, a forward reference, the menu tree, the loading state and the event
// handlers.
TEST_F(FormReader, GoodDescriptionBuildsInStoredOrder) {
    TTestForm* f = newForm();
    // The second argument is the name that error messages begin with. It need not match the form's
    // class or object name.
    readForm(*f, "TTESTFORM", kGood);
    EXPECT_EQ(f->Name, "TestForm");
    EXPECT_EQ(f->Left(), 20);
    EXPECT_EQ(f->Caption, "Form");
    std::vector<std::string> names;
    // The component list is flat: N1 is written inside PopupMenu1 but appears in the form's own
    // list, right after the menu that holds it.
    for (TComponent* c : f->Components()) names.push_back(c->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"Probe1", "Label1", "PopupMenu1", "N1"}));

    auto* probe = dynamic_cast<TProbe*>(f->FindComponent("Probe1"));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"gamma parented", "alpha parented", "beta parented"}));
    EXPECT_EQ(probe->Parent(), f);

    ASSERT_NE(f->Label1, nullptr);
    // The codes become UTF-8: 1053 is U+041D and gives D0 9D, 1072 gives D0 B0 and 1089 gives D1
    // 81. The doubled quote becomes one, #10 becomes the line break, and the + joins the piece
    // from the next line.
    EXPECT_EQ(f->Label1->Caption(), "\xD0\x9D\xD0\xB0\xD1\x81 it's\nmore");
    EXPECT_EQ(f->Label1->Left(), 58);
    // The menu is declared after the label that names it, so the reference can be resolved only
    // once the menu exists.
    EXPECT_EQ(f->Label1->PopupMenu, f->PopupMenu1);
    ASSERT_NE(f->N1, nullptr);
    // Bytes already in UTF-8 inside the quotes pass through unchanged, and the character from
    // #1072 is joined between them and the x.
    EXPECT_EQ(f->N1->Caption, "\xD0\x97\xD0\xB0x");
    // Nesting in the description must also put the item into the menu's own tree, apart from its
    // entry in the form's component list.
    ASSERT_EQ(f->PopupMenu1->Items()->Items().size(), 1u);
    EXPECT_EQ(f->PopupMenu1->Items()->Items()[0], f->N1);
    EXPECT_FALSE(f->Label1->ComponentState & csLoading);
    EXPECT_FALSE(f->ComponentState & csLoading);

    // The events are called directly, without going through window messages. The log then shows
    // that each one was bound to the right method of this very form.
    f->Label1->OnClick(f->Label1);
    f->Label1->OnMouseDown(f->Label1, TMouseButton::mbLeft, 0, 3, 4);
    f->N1->OnClick(f->N1);
    EXPECT_EQ(f->calls, (std::vector<std::string>{"click Label1", "down 3,4", "N1"}));
}

// At a density the layout's lengths are multiplied; the form's own place
// (screen pixels), other numbers and the texts are read as stored.
TEST_F(FormReader, DensityMultipliesTheLayoutNotTheFormsPlace) {
    // The form's size is given twice: first Width and Height, then ClientWidth and ClientHeight.
    // The later lines decide the final size, so their order in the text matters.
    const char* text =
        "object TestForm: TTestForm\n"
        "  Left = 192\n  Top = 114\n  Width = 186\n  Height = 297\n"
        "  ClientWidth = 100\n  ClientHeight = 50\n  Font.Height = -11\n"
        "  object Label1: TLabel\n"
        "    Left = 58\n    Top = 134\n    Width = 48\n    Height = 13\n"
        "    Caption = ' 12 '\n    Font.Height = -11\n    AutoSize = False\n"
        "  end\n"
        "end\n";
    // A factor of 1 checks that an unscaled read leaves the stored lengths alone; 2 and 3 check
    // the multiplication.
    for (int s : {1, 2, 3}) {
        SCOPED_TRACE(s);
        TTestForm* f = newForm();
        // The density is a ratio, here s over 1.
        readForm(*f, "TTESTFORM", text, {s, 1});
        EXPECT_EQ(f->Left(), 192);
        EXPECT_EQ(f->Top(), 114);
        // At a factor of 2 this expects 200, from the client width of 100, and neither the stored
        // 186 nor its double.
        EXPECT_EQ(f->Width(), 100 * s) << "ClientWidth, read last";
        EXPECT_EQ(f->Font.Height, -11 * s);
        ASSERT_NE(f->Label1, nullptr);
        // The rectangle holds edges, not sizes. At a factor of 3 the label's 58, 134, 48 and 13
        // become left 174, top 402, right 318 and bottom 441.
        EXPECT_EQ(f->Label1->BoundsRect(), (core::Rect{58 * s, 134 * s, (58 + 48) * s, (134 + 13) * s}));
        EXPECT_EQ(f->Label1->Font.Height, -11 * s);
        // The caption looks like a number with blanks around it, so both scaling and trimming of
        // texts would show here.
        EXPECT_EQ(f->Label1->Caption(), " 12 ");
        delete f;
    }
}

// One malformed description with the line its error must name, counted from 1. The fault is a
// fragment of the message, so the rest of the wording may change.
struct BadCase {
    const char* what;
    std::string text;
    int line;
    const char* fault;
};

std::string form(const std::string& body) { return "object TestForm: TTestForm\n" + body + "end\n"; }

// The expected line is where the fault shows, which may be later than where the value began. A +
// with nothing after it is noticed at the next line's name, odd hexadecimal digits at the closing
// brace, and a missing end on the empty line after the last break. Two number limits are kept
// apart: 99999999999 cannot be read at all, while 4294967295 is read but does not fit Left.
std::vector<BadCase> badCases() {
    return {
        {"unknown class", form("  Left = 1\n  object X: TNoSuch\n  end\n"), 3, "unknown class 'TNoSuch'"},
        {"unknown property", form("  Left = 1\n  Colour = 5\n"), 3, "unknown property 'Colour'"},
        {"unknown property of a child", form("  object L: TLabel\n    Checked = True\n  end\n"), 3, "unknown property 'Checked'"},
        {"unknown handler", form("  object L: TLabel\n    OnClick = Nowhere\n  end\n"), 3, "unknown handler 'Nowhere'"},
        {"handler of the wrong kind", form("  object L: TLabel\n    OnClick = Label1MouseDown\n  end\n"), 3, "wrong parameters"},
        {"mouse handler given a notify one", form("  object L: TLabel\n\n    OnMouseDown = N1Click\n  end\n"), 4, "wrong parameters"},
        {"string for Left", form("  Left = 'ten'\n"), 2, "an integer expected for Left"},
        {"identifier for Left", form("  Left = ten\n"), 2, "an integer expected for Left"},
        {"number too large to read", form("  Top = 1\n  Left = 99999999999\n"), 3, "number too large"},
        {"32-bit pattern beyond an int", form("  Left = 4294967295\n"), 2, "out of range for Left"},
        {"digits run into letters", form("  Left = 12px\n"), 2, "bad number"},
        {"a Boolean that is a number", form("  object L: TLabel\n    Transparent = 1\n  end\n"), 3, "expected for Transparent"},
        {"unterminated string", form("  Caption = 'abc\n"), 2, "unterminated string"},
        {"character code without digits", form("  Caption = #\n"), 2, "bad character code"},
        {"character code beyond Unicode", form("  Caption = #1114112\n"), 2, "bad character code"},
        {"'+' with nothing to join", form("  Caption = 'a' +\n  Left = 3\n"), 3, "a string expected after '+'"},
        {"odd hexadecimal digits", form("  object I: TImage\n    Picture.Data = {\n      0A1}\n  end\n"), 4, "odd number of hexadecimal digits"},
        {"bad hexadecimal digit", form("  object I: TImage\n    Picture.Data = {0G}\n  end\n"), 3, "bad hexadecimal digit 'G'"},
        {"unclosed binary", "object TestForm: TTestForm\n  object I: TImage\n    Picture.Data = {0A\n", 4, "'}' missing"},
        {"missing end", "object TestForm: TTestForm\n  Left = 1\n  object L: TLabel\n  end\n", 5, "'end' missing"},
        {"text after the end", form("  Left = 1\n") + "\nobject\n", 5, "text after the end"},
        {"root of another class", "object Form1: TForm1\nend\n", 1, "of TForm1, not of TTestForm"},
        {"duplicate name", form("  object Label1: TLabel\n  end\n  object label1: TLabel\n  end\n"), 4, "duplicate component name 'label1'"},
        {"no '=' after a name", form("  Left 5\n"), 2, "'=' expected"},
        {"no ':' after the object name", form("  object L TLabel\n  end\n"), 2, "':' expected"},
        {"menu item outside a menu", form("  object N9: TMenuItem\n  end\n"), 2, "outside a menu"},
        {"a control inside a menu", form("  object P: TPopupMenu\n    object L: TLabel\n    end\n  end\n"), 3, "holds no controls"},
        {"empty text", "", 1, "a name expected"},
    };
}

TEST_F(FormReader, MalformedDescriptionsNameFormLineAndFault) {
    // Each case gets a form of its own, so what a failed read leaves behind cannot influence the
    // next case.
    for (const auto& c : badCases()) {
        TTestForm* f = newForm();
        try {
            readForm(*f, "TTESTFORM", c.text);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const EFormError& e) {
            std::string msg = e.what();
            EXPECT_EQ(msg.rfind("TTESTFORM, line " + std::to_string(c.line) + ": ", 0), 0u) << c.what << ": " << msg;
            EXPECT_NE(msg.find(c.fault), std::string::npos) << c.what << ": " << msg;
        } catch (const std::exception& e) {
            // An exception of another type is reported and the loop goes on, so one wrong case
            // does not hide the ones after it.
            ADD_FAILURE() << c.what << ": not an EFormError: " << e.what();
        }
    }
}

// The text parser drives the writer in place of the builder, so classes, properties and handlers
// are not looked up here. Only faults of the text itself are thrown.
Bytes toStream(const std::string& text) {
    formstream::StreamWriter w;
    parseFormText(text, "TTESTFORM", w);
    return w.bytes();
}
// This is a view, so the bytes must stay alive while it is used. The explicit size matters because
// a stream contains zero bytes.
std::string_view asText(const Bytes& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

// The binary form stream of a description builds the same form as its text.
TEST_F(FormReader, AStreamBuildsWhatItsTextBuilds) {
    const Bytes stream = toStream(kGood);
    TTestForm* t = newForm();
    TTestForm* f = newForm();
    readForm(*t, "TTESTFORM", kGood);
    readForm(*f, "TTESTFORM", asText(stream));
    // Reduces a form to lines that can be compared, such as "TLabel Label1 in TestForm at 58". The
    // parent is used without a null check, so every control in the description must have one.
    auto shape = [](TTestForm* g) {
        std::vector<std::string> out{g->Name + " " + std::to_string(g->Left()) + " " + g->Caption};
        for (TComponent* c : g->Components()) {
            std::string line = c->classInfo().name + " " + c->Name;
            if (auto* ctl = dynamic_cast<TControl*>(c))
                line += " in " + ctl->Parent()->Name + " at " + std::to_string(ctl->Left());
            if (auto* item = dynamic_cast<TMenuItem*>(c)) line += " '" + item->Caption + "'";
            out.push_back(line);
        }
        return out;
    };
    EXPECT_EQ(shape(f), shape(t));
    ASSERT_NE(f->Label1, nullptr);
    // The label's caption is not part of the shape, so it is compared on its own.
    EXPECT_EQ(f->Label1->Caption(), t->Label1->Caption());
    EXPECT_EQ(f->Label1->PopupMenu, f->PopupMenu1);
    auto* probe = dynamic_cast<TProbe*>(f->FindComponent("Probe1"));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"gamma parented", "alpha parented", "beta parented"}));
    f->Label1->OnClick(f->Label1);
    f->Label1->OnMouseDown(f->Label1, TMouseButton::mbLeft, 0, 3, 4);
    f->N1->OnClick(f->N1);
    EXPECT_EQ(f->calls, (std::vector<std::string>{"click Label1", "down 3,4", "N1"}));
    EXPECT_FALSE(f->ComponentState & csLoading);
}

// What the text reader refuses after reading the text whole (a class, a
// property, a handler, a value or a place it does not take), read from the
// stream, fails the same way, naming the byte where the part begins.
TEST_F(FormReader, MalformedStreamsNameFormByteAndFault) {
    // Counts the cases that get as far as the stream, so that the check at the end can tell a real
    // pass from a loop that skipped everything.
    int checked = 0;
    for (const auto& c : badCases()) {
        Bytes stream;
        try {
            stream = toStream(c.text);
        } catch (const EFormError&) {
            continue;  // a fault of the text itself: the stream's own are in form_stream_test
        }
        ++checked;
        TTestForm* f = newForm();
        try {
            readForm(*f, "TTESTFORM", asText(stream));
            ADD_FAILURE() << c.what << ": no error";
        } catch (const EFormError& e) {
            std::string msg = e.what();
            // Only the word byte is required, without a position, because the shared cases record
            // text lines. The fault wording must be the same as for the text.
            EXPECT_EQ(msg.rfind("TTESTFORM, byte ", 0), 0u) << c.what << ": " << msg;
            EXPECT_NE(msg.find(c.fault), std::string::npos) << c.what << ": " << msg;
        }
    }
    EXPECT_GE(checked, 10) << "most of the faults are the builder's, not the text's";
}

// A picture read from an embedded stream is read again from the stream's own bytes.
TEST_F(FormReader, APictureFromAStreamIsReadAgainFromItsBytes) {
    // Builds a bitmap of one pixel in 58 bytes: 14 of file header, 40 of info header, and one row
    // of three colour bytes padded to four.
    const std::string bmp = [] {
        std::string b(58, '\0');
        // Writes a 32-bit value with the lowest byte first, so 58 becomes 3A 00 00 00.
        auto put = [&](std::size_t at, std::uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i)); };
        b[0] = 'B', b[1] = 'M';
        put(2, 58), put(10, 54), put(14, 40), put(18, 1), put(22, 1);
        b[26] = 1, b[28] = 24;
        b[54] = 7, b[55] = 40, b[56] = 80;  // blue, green, red
        return b;
    }();
    // The property's value is a class name with its length in front (7 for TBitmap), then the
    // image size in four bytes, lowest first, then the image itself.
    std::string value = std::string(1, char(7)) + "TBitmap";
    for (int i = 0; i < 4; ++i) value += char(bmp.size() >> (8 * i));
    value += bmp;
    std::string hex;
    // The loop variable is unsigned so that bytes from 128 up still give table indexes of 0 to 15.
    // For example, 80 becomes the digits 50.
    for (unsigned char ch : value) hex += "0123456789ABCDEF"[ch >> 4], hex += "0123456789ABCDEF"[ch & 15];
    const Bytes stream = toStream(form("  object I: TImage\n    Picture.Data = {" + hex + "}\n  end\n"));
    TTestForm* f = newForm();
    // The stream must stay alive at least until the SetDensity call below, which goes back to
    // these bytes.
    readForm(*f, "TTESTFORM", asText(stream), {2, 1}, true);  // embedded: it lasts
    auto* image = dynamic_cast<TImage*>(f->FindComponent("I"));
    ASSERT_NE(image, nullptr);
    auto* g = dynamic_cast<TBitmap*>(image->Picture()->Graphic());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Width(), 2);
    g->SetDensity(3, 1);  // from the bytes again: they have a source
    // The width is the stored 1 times 3. Scaling the picture already enlarged to 2 would not start
    // from the stored size.
    EXPECT_EQ(g->Width(), 3);
    // The far corner of the 3 by 3 result must carry the single stored pixel. Its bytes 7, 40, 80
    // are blue, green, red, so they come back in the reverse order.
    EXPECT_EQ(g->pixels().pixel(2, 2), core::rgb(80, 40, 7));
}

// A reference to a component the description never declares is found only
// at the end; the error still names the reference.
TEST_F(FormReader, UnknownPopupMenuReferenceFails) {
    TTestForm* f = newForm();
    try {
        // The label and its other syntax are valid, so the reference is the one thing that can
        // fail.
        readForm(*f, "TTESTFORM", form("  object L: TLabel\n    PopupMenu = PopupMenu9\n  end\n  Left = 2\n"));
        ADD_FAILURE() << "no error";
    } catch (const EFormError& e) {
        EXPECT_NE(std::string(e.what()).find("unknown component 'PopupMenu9'"), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).rfind("TTESTFORM, line ", 0), 0u) << e.what();
    }
}

// Known fault: the line named is the description's last, not the reference's (3).
TEST_F(FormReader, UnknownReferenceNamesItsOwnLine) {
    TTestForm* f = newForm();
    try {
        readForm(*f, "TTESTFORM", form("  object L: TLabel\n    PopupMenu = PopupMenu9\n  end\n  Left = 2\n"));
        ADD_FAILURE() << "no error";
    } catch (const EFormError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("TTESTFORM, line 3: ", 0), 0u) << e.what();
    }
}

// M exists, so looking up the name succeeds. The read must still fail because a TLabel is not a
// popup menu.
TEST_F(FormReader, PopupMenuNamingSomethingElseFails) {
    TTestForm* f = newForm();
    EXPECT_THROW(readForm(*f, "TTESTFORM", form("  object L: TLabel\n    PopupMenu = M\n  end\n  object M: TLabel\n  end\n")),
                 EFormError);
}

// Every cut of a good description either reads or fails with EFormError; nothing else escapes.
TEST_F(FormReader, EveryTruncationFailsCleanly) {
    std::string text = kGood;
    int read = 0, failed = 0;
    // The loop stops one short of the full length, so the complete text is not among the cuts.
    for (std::size_t n = 0; n < text.size(); ++n) {
        TTestForm* f = newForm();
        try {
            // The view ends in the middle of the string with no terminator, so the parser must go
            // by the length alone.
            readForm(*f, "TTESTFORM", std::string_view(text).substr(0, n));
            ++read;
        } catch (const EFormError&) {
            ++failed;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "cut at " << n << ": " << e.what();
        }
        // Runs after failed reads as well, so a partly built form must be able to be destroyed.
        delete f;
    }
    EXPECT_EQ(read, 1);  // only the cut that drops the final line break
    EXPECT_EQ(failed, int(text.size()) - 1);
}

}  // namespace
