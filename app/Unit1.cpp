#include "app/Unit1.h"

#include "app/Unit2.h"
#include "core/time_text.h"
#include "framework/ini_file.h"
#include "framework/property_table.h"

namespace vcl {

TForm1* Form1 = nullptr;
bool laugh = false;

bool resetPosition = false;

std::string SettingsPath(bool forWriting) { return platform::current().settingsFolder(forWriting) + "Zamtrel.ini"; }

void PlayLaugh() { platform::current().playSound("LAUGH"); }

namespace {
// X and Y go into one rewrite, so a kill leaves both old or both new. A
// refusal is raised by Commit, the handler's last step, so the error box
// shows when the user saw it before, and neither key is written.
void SavePosition() {
    TIniFile ini(SettingsPath(true));
    TIniFile::Batch batch(ini);
    ini.WriteInteger("Position", "X", Form1->Left());
    ini.WriteInteger("Position", "Y", Form1->Top());
    batch.Commit();
}
}  // namespace

void TForm1::FormCreate(TObject*) {
    {
        TIniFile ini(SettingsPath());
        ini.ReadKeys({{"Position", "X"}, {"Position", "Y"}, {"Options", "laugh"}});  // one pass over the file
        int left = ini.ReadInteger("Position", "X", DefaultLeft);
        int top = ini.ReadInteger("Position", "Y", DefaultTop);
        Form1->SetLeft(resetPosition ? DefaultLeft : left);
        Form1->SetTop(resetPosition ? DefaultTop : top);
        laugh = ini.ReadInteger("Options", "laugh", 1) != 0;
    }
    N8->Checked = laugh;
}

void TForm1::FormShow(TObject*) { ShowWindow(Application->Handle(), swHide); }

void TForm1::Timer1Timer(TObject*) {
    platform::LocalTime t = platform::current().localTime();
    // The format as the platform holds it: a change the system announces shows at the next tick.
    Label1->SetCaption(core::readoutText(platform::current().timeFormat(), t.hour, t.minute, t.second));
    // The top of the hour is read from the time itself, whatever the locale's format.
    if (laugh && t.minute == 0 && t.second == 0) {
        Label1->Update();  // the hour shows before the laugh holds the clock
        PlayLaugh();
    }
}

void TForm1::ImageShape1DblClick(TObject*) { PlayLaugh(); }
void TForm1::Label1DblClick(TObject*) { PlayLaugh(); }

void TForm1::Label1MouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    ReleaseCapture();
    Form1->SystemMove();
    SavePosition();
}

void TForm1::ImageShape1MouseUp(TObject*, TMouseButton, TShiftState, int, int) { SavePosition(); }

void TForm1::N8Click(TObject*) {
    N8->Checked = !N8->Checked;
    laugh = N8->Checked;
    TIniFile ini(SettingsPath(true));
    ini.WriteInteger("Options", "laugh", laugh ? 1 : 0);
}

void TForm1::N2Click(TObject*) { Form2->Show(); }

void TForm1::N1Click(TObject*) { Application->Terminate(); }

ClassInfo& TForm1::staticClassInfo() {
    static ClassInfo info = describeClass("TForm1", TCustomForm::staticClassInfo());
    return info;
}

const Published* TForm1::published() const {
    static const Published p = [] {
        using namespace table;
        Published t;
        handler(t, "N1Click", &TForm1::N1Click);
        handler(t, "Timer1Timer", &TForm1::Timer1Timer);
        handler(t, "FormShow", &TForm1::FormShow);
        handler(t, "Label1MouseDown", &TForm1::Label1MouseDown);
        handler(t, "ImageShape1DblClick", &TForm1::ImageShape1DblClick);
        handler(t, "Label1DblClick", &TForm1::Label1DblClick);
        handler(t, "N2Click", &TForm1::N2Click);
        handler(t, "N8Click", &TForm1::N8Click);
        handler(t, "FormCreate", &TForm1::FormCreate);
        handler(t, "ImageShape1MouseUp", &TForm1::ImageShape1MouseUp);
        field(t, "ImageShape1", &TForm1::ImageShape1);
        field(t, "PopupMenu1", &TForm1::PopupMenu1);
        field(t, "N1", &TForm1::N1);
        field(t, "Timer1", &TForm1::Timer1);
        field(t, "Label1", &TForm1::Label1);
        field(t, "N2", &TForm1::N2);
        field(t, "N3", &TForm1::N3);
        field(t, "N4", &TForm1::N4);
        field(t, "N5", &TForm1::N5);
        field(t, "N8", &TForm1::N8);
        return t;
    }();
    return &p;
}

}  // namespace vcl
