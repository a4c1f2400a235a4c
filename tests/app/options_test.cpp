// The command line: what each line asks for, what is printed where, and the
// exit status; a fault always wins, and no option is silently dropped.
#include <gtest/gtest.h>

#include "app/options.h"
#include "platform/headless/headless_platform.h"

namespace {

using options::CommandLine;

// Checks the command line as a function from arguments to a result: options::parse() gets the
// arguments without the program's name and returns whether to run, the settings for that run, the
// texts for the two output streams and the exit status. The tests are mostly tables, one row for
// each command line, compared field by field. The texts depend on the language in the environment,
// which the last test sets on the shared headless platform and clears again when it is done.
TEST(OptionsTest, EachLineGivesItsActionTextsAndStatus) {
    // Says which text is expected on standard output; None stands for an empty one.
    enum Out { None, Usage, Version };
    // The rows fix the precedence: a fault beats everything, then help, then version, whatever the
    // order given. When the program is not to run, reset is false even if --reset-position was
    // there. Names match exactly, so "--reset" and "--HELP" are unknown. After "--" nothing is an
    // option any more, which turns "--help" into an unexpected argument, and a lone "-" is an
    // argument too.
    struct Case {
        std::vector<std::string> args;
        bool run, reset;
        Out out;
        const char* errLine;  // the first line on stderr, "" for none
        int status;
    } cases[] = {
        {{}, true, false, None, "", 0},
        {{"--reset-position"}, true, true, None, "", 0},
        {{"--reset-position", "--reset-position"}, true, true, None, "", 0},
        {{"--"}, true, false, None, "", 0},
        {{"--help"}, false, false, Usage, "", 0},
        {{"-h"}, false, false, Usage, "", 0},
        {{"--version"}, false, false, Version, "", 0},
        {{"--version", "--help"}, false, false, Usage, "", 0},
        {{"--reset-position", "--version"}, false, false, Version, "", 0},
        {{"--bogus"}, false, false, None, "velmora: unknown option '--bogus'", 2},
        {{"-x"}, false, false, None, "velmora: unknown option '-x'", 2},
        {{"--reset"}, false, false, None, "velmora: unknown option '--reset'", 2},
        {{"--HELP"}, false, false, None, "velmora: unknown option '--HELP'", 2},
        {{"-help"}, false, false, None, "velmora: unknown option '-help'", 2},
        {{"--help", "--bogus"}, false, false, None, "velmora: unknown option '--bogus'", 2},
        {{"--bogus", "--help"}, false, false, None, "velmora: unknown option '--bogus'", 2},
        {{"--reset-position", "-display"}, false, false, None, "velmora: unknown option '-display'", 2},
        {{"--version=2"}, false, false, None, "velmora: option '--version' takes no value", 2},
        {{"--reset-position="}, false, false, None, "velmora: option '--reset-position' takes no value", 2},
        {{"--bogus=1"}, false, false, None, "velmora: unknown option '--bogus=1'", 2},
        {{"clock"}, false, false, None, "velmora: unexpected argument 'clock'", 2},
        {{"-"}, false, false, None, "velmora: unexpected argument '-'", 2},
        {{""}, false, false, None, "velmora: unexpected argument ''", 2},
        {{"--", "--help"}, false, false, None, "velmora: unexpected argument '--help'", 2},
    };
    for (const Case& c : cases) {
        std::string line;
        // The brackets keep an empty argument visible in a failure's trace: " []" differs from no
        // argument at all.
        for (const auto& a : c.args) line += " [" + a + "]";
        SCOPED_TRACE("velmora" + line);
        CommandLine got = options::parse(c.args);
        EXPECT_EQ(got.run, c.run);
        EXPECT_EQ(got.resetPosition, c.reset);
        EXPECT_EQ(got.status, c.status);
        // After a fault this is empty even if --help was given, because the usage then goes to the
        // error text.
        EXPECT_EQ(got.out, c.out == Usage ? options::usage() : c.out == Version ? options::version() : "");
        // Tests the first character: an empty errLine means that no fault is expected.
        if (*c.errLine) {
            // One line naming the fault, then the usage.
            EXPECT_EQ(got.err, std::string(c.errLine) + "\n" + options::usage());
        } else {
            EXPECT_EQ(got.err, "");
        }
    }
}

// An argument echoed in a fault reaches the user's terminal: one that holds
// control bytes (an escape sequence would clear the screen or worse), stray
// bytes or characters that reorder the text is written as the shell's $'...',
// which can be pasted back; readable text, in any script, stays as it is.
TEST(OptionsTest, EchoedArgumentsAreQuotedWithTheirControlBytesEscaped) {
    // The argument is a std::string because one row holds a NUL byte; its length, 7, is given
    // since a plain literal would end at the NUL. Literals such as "\xc2\x9b" "2J" are split
    // because a hex escape takes in every hex digit that follows, here the 2.
    struct Case {
        std::string arg;
        const char* line;  // the first line on stderr
    } cases[] = {
        {"--\x1b[2J", "velmora: unknown option $'--\\x1b[2J'"},
        {"\x1b]0;owned\x07", "velmora: unexpected argument $'\\x1b]0;owned\\x07'"},
        {"--a\nb", "velmora: unknown option $'--a\\x0ab'"},
        {"--tab\there", "velmora: unknown option $'--tab\\x09here'"},
        {"--del\x7f", "velmora: unknown option $'--del\\x7f'"},
        {"--c1\xc2\x9b" "2J", "velmora: unknown option $'--c1\\u009b2J'"},       // CSI as one character
        {"--bidi\xe2\x80\xae" "evil", "velmora: unknown option $'--bidi\\u202eevil'"},
        {"--stray\xff\xfe", "velmora: unknown option $'--stray\\xff\\xfe'"},
        {"--cut\xe2\x82", "velmora: unknown option $'--cut\\xe2\\x82'"},
        {"--overlong\xc0\xaf", "velmora: unknown option $'--overlong\\xc0\\xaf'"},
        {"--surrogate\xed\xa0\x80", "velmora: unknown option $'--surrogate\\xed\\xa0\\x80'"},
        {"--it's\x1b", "velmora: unknown option $'--it\\'s\\x1b'"},
        {"--back\\slash\x1b", "velmora: unknown option $'--back\\\\slash\\x1b'"},
        {"--it's", "velmora: unknown option $'--it\\'s'"},
        {"--version=\x1b[2J", "velmora: option '--version' takes no value"},
        {std::string("--nul\0x", 7), "velmora: unknown option $'--nul\\x00x'"},
        // Printable text is shown as it is.
        {"--back\\slash", "velmora: unknown option '--back\\slash'"},
        {"--часы", "velmora: unknown option '--часы'"},
        {"Uhr-€-🕰", "velmora: unexpected argument 'Uhr-€-🕰'"},
        {"with space", "velmora: unexpected argument 'with space'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CommandLine got = options::parse({c.arg});
        EXPECT_EQ(got.status, 2);
        // A value given to an option that takes none is not echoed at all, so the row with
        // "--version=" expects only the option's name.
        EXPECT_EQ(got.err, std::string(c.line) + "\n" + options::usage());
        // Looks at the first line only, as the usage below it has line feeds of its own. The test
        // for ch >= 0 matters where char is signed: the bytes of non-ASCII letters are negative
        // there and would otherwise count as below 0x20.
        for (char ch : got.err.substr(0, got.err.find('\n')))
            EXPECT_FALSE((ch >= 0 && ch < 0x20) || ch == 0x7f) << "a control byte reaches the terminal";
    }
}

TEST(OptionsTest, TheUsageHasOneLineForEachOptionItAccepts) {
    std::string u = options::usage();
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(u.rfind("Usage: velmora ", 0), 0u);
    // The spaces are part of the search. Two before "--version" and one after it match the line in
    // the option list but not the mention in the first line, where one space precedes it and a
    // line end follows.
    for (const char* option : {"-h, --help ", "  --version ", "  --reset-position ", "  --backend=NAME "}) {
        std::size_t at = u.find(option);
        ASSERT_NE(at, std::string::npos) << option;
        // Searching on from just past the first hit must find nothing, so an option listed twice
        // fails.
        EXPECT_EQ(u.find(option, at + 1), std::string::npos) << option << " once";
    }
    // --backend is left out here because it needs a value; given bare, it is a fault with status
    // 2.
    for (std::string name : {"--help", "--version", "--reset-position", "-h"}) {
        CommandLine c = options::parse({name});
        EXPECT_EQ(c.status, 0) << name << " is accepted";
    }
}

// --backend names one of the two window systems, exactly; anything else is
// an unknown option, and the last one given counts.
TEST(OptionsTest, TheBackendOptionNamesX11OrWayland) {
    // The backend stays empty when none was asked for, and also when the program will not run, as
    // with "--backend=wayland" followed by "--help". The value must be joined by "=": in
    // "--backend x11" the bare "--backend" is already the fault.
    struct Case {
        std::vector<std::string> args;
        bool run;
        const char* backend;
        int status;
    } cases[] = {
        {{}, true, "", 0},
        {{"--backend=x11"}, true, "x11", 0},
        {{"--backend=wayland"}, true, "wayland", 0},
        {{"--reset-position", "--backend=wayland"}, true, "wayland", 0},
        {{"--backend=x11", "--backend=wayland"}, true, "wayland", 0},
        {{"--backend=X11"}, false, "", 2},
        {{"--backend="}, false, "", 2},
        {{"--backend"}, false, "", 2},
        {{"--backend", "x11"}, false, "", 2},
        {{"--backend=gtk"}, false, "", 2},
        {{"--backend=wayland", "--help"}, false, "", 0},
    };
    for (const Case& c : cases) {
        CommandLine got = options::parse(c.args);
        // front() needs at least one element, so the empty command line gets a label of its own.
        SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args.front());
        EXPECT_EQ(got.run, c.run);
        EXPECT_EQ(got.backend, c.backend);
        EXPECT_EQ(got.status, c.status);
        if (c.status == 2) {
            // The prefix stops before the closing quote, so it fits "--backend", "--backend=" and
            // "--backend=gtk" alike.
            EXPECT_EQ(got.err.rfind("velmora: unknown option '--backend", 0), 0u) << got.err;
        }
    }
}

TEST(OptionsTest, TheVersionIsTheProgramsNameAndItsVersion) {
    std::string v = options::version();
    // These two checks stop the test on failure because the cut below relies on both the prefix
    // and the final line feed.
    ASSERT_EQ(v.rfind("velmora ", 0), 0u);
    ASSERT_EQ(v.back(), '\n');
    // Drops the 8 characters of "velmora " and the line feed: "velmora 1.2\n" has 12 characters,
    // so 3 are kept from index 8, "1.2".
    std::string number = v.substr(8, v.size() - 9);
    EXPECT_FALSE(number.empty());
    // Finding no other character means that the version consists of digits and dots only.
    EXPECT_EQ(number.find_first_not_of("0123456789."), std::string::npos) << number;
}

// --help and the usage errors in the user's language: the options, the
// program's name and the quoted argument stay as typed; a language that does
// not ship reads English.
TEST(OptionsTest, HelpAndUsageErrorsAreInTheUsersLanguageWithTheArgumentsQuotedAsBefore) {
    // var and value select the language through the environment. help is the whole usage text and
    // serves twice: as the output of --help and as the part that follows each error line.
    struct Case {
        const char* var;
        const char* value;
        const char* help;
        const char* unknownLine;  // for --bogus
        const char* escapedLine;  // for --<ESC>[2J
        const char* valueLine;    // for --version=2
    } cases[] = {
        {"LANGUAGE", "de",
         "Aufruf: velmora [--reset-position] [--backend=NAME] | --help | --version\n"
         "Eine Armbanduhr auf dem Schreibtisch: zum Verschieben ziehen, mit Rechtsklick ihr Menü öffnen.\n"
         "\n"
         "  -h, --help        diese Hilfe anzeigen und beenden\n"
         "  --version         die Version anzeigen und beenden\n"
         "  --reset-position  diesmal an der Standardposition (10, 10) öffnen\n"
         "  --backend=NAME    dieses Fenstersystem verwenden: x11 oder wayland (ein Compositor mit Layer-Shell)\n",
         "velmora: unbekannte Option '--bogus'", "velmora: unbekannte Option $'--\\x1b[2J'",
         "velmora: die Option '--version' erlaubt keinen Wert"},
        {"LANG", "fr_FR.UTF-8",
         "Utilisation\u00a0: velmora [--reset-position] [--backend=NAME] | --help | --version\n"
         "Une montre-bracelet sur le bureau\u00a0: faites-la glisser pour la déplacer, clic droit pour son menu.\n"
         "\n"
         "  -h, --help        afficher cette aide et quitter\n"
         "  --version         afficher la version et quitter\n"
         "  --reset-position  ouvrir cette fois à l’emplacement par défaut (10, 10)\n"
         "  --backend=NAME    utiliser ce système de fenêtres\u00a0: x11, ou wayland (un compositeur avec layer shell)\n",
         "velmora: option inconnue '--bogus'", "velmora: option inconnue $'--\\x1b[2J'",
         "velmora: l’option '--version' n’accepte pas de valeur"},
        {"LANG", "sv_SE.UTF-8",
         "Usage: velmora [--reset-position] [--backend=NAME] | --help | --version\n"
         "A wristwatch on the desktop: drag it to move it, right-click it for its menu.\n"
         "\n"
         "  -h, --help        show this help and exit\n"
         "  --version         show the version and exit\n"
         "  --reset-position  open at the default place (10, 10) this time\n"
         "  --backend=NAME    use this window system: x11, or wayland (a compositor with a layer shell)\n",
         "velmora: unknown option '--bogus'", "velmora: unknown option $'--\\x1b[2J'",
         "velmora: option '--version' takes no value"},
    };
    auto& sys = platform::headless::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.var) + "=" + c.value);
        // The platform object is shared by all rounds, so a LANG left from the French row has to
        // go before the next one.
        sys.reset();
        sys.setEnv(c.var, c.value);
        // LANGUAGE is ignored without a real locale, as in gettext, so one is set beside it.
        // Taking an English one also shows that the list wins over LANG.
        if (std::string(c.var) == "LANGUAGE") sys.setEnv("LANG", "en_US.UTF-8");
        EXPECT_EQ(options::parse({"--help"}).out, c.help);
        EXPECT_EQ(options::parse({"--bogus"}).err, std::string(c.unknownLine) + "\n" + c.help);
        // Only the words around the argument are translated; its escaped form is the same in each
        // language.
        EXPECT_EQ(options::parse({"--\x1b[2J"}).err, std::string(c.escapedLine) + "\n" + c.help);
        EXPECT_EQ(options::parse({"--version=2"}).err, std::string(c.valueLine) + "\n" + c.help);
    }
    // Leaves no language behind for tests that run later in the same process and expect the
    // default texts.
    sys.reset();
}

}  // namespace
