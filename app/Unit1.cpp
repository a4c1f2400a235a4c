#include "app/Unit1.h"

#include "app/Unit2.h"
#include "core/resources.h"
#include "core/time_text.h"
#include "core/wave.h"
#include "framework/ini_file.h"

namespace vcl {

TForm1* Form1 = nullptr;
bool laugh = false;

bool resetPosition = false;

std::string SettingsPath(bool forWriting) { return platform::current().settingsFolder(forWriting) + "Zamtrel.ini"; }

void PlayLaugh() {
    if (auto wave = core::parseWave(core::findResource("WAVE", "LAUGH"))) platform::current().playSound(*wave);
}

namespace {
void SavePosition() {
    TIniFile ini(SettingsPath(true));
    ini.WriteInteger("Position", "X", Form1->Left());
    ini.WriteInteger("Position", "Y", Form1->Top());
}
}  // namespace

void TForm1::FormCreate(TObject*) {
    {
        TIniFile ini(SettingsPath());
        int left = ini.ReadInteger("Position", "X", DefaultLeft);
        int top = ini.ReadInteger("Position", "Y", DefaultTop);
        Form1->SetLeft(resetPosition ? DefaultLeft : left);
        Form1->SetTop(resetPosition ? DefaultTop : top);
        laugh = ini.ReadInteger("Options", "laugh", 1) != 0;
    }
    N8->Checked = laugh;
}

void TForm1::FormShow(TObject*) { ShowWindow(Application->Handle(), SW_HIDE); }

void TForm1::Timer1Timer(TObject*) {
    platform::LocalTime t = platform::current().localTime();
    Label1->SetCaption(core::readoutText(timeFormat_, t.hour, t.minute, t.second));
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
        Published t;
        t.handlers = {
            {"n1click", notifyHandler(&TForm1::N1Click)},
            {"timer1timer", notifyHandler(&TForm1::Timer1Timer)},
            {"formshow", notifyHandler(&TForm1::FormShow)},
            {"label1mousedown", mouseHandler(&TForm1::Label1MouseDown)},
            {"imageshape1dblclick", notifyHandler(&TForm1::ImageShape1DblClick)},
            {"label1dblclick", notifyHandler(&TForm1::Label1DblClick)},
            {"n2click", notifyHandler(&TForm1::N2Click)},
            {"n8click", notifyHandler(&TForm1::N8Click)},
            {"formcreate", notifyHandler(&TForm1::FormCreate)},
            {"imageshape1mouseup", mouseHandler(&TForm1::ImageShape1MouseUp)},
        };
        t.fields = {
            {"imageshape1", field(&TForm1::ImageShape1)}, {"popupmenu1", field(&TForm1::PopupMenu1)},
            {"n1", field(&TForm1::N1)},                   {"timer1", field(&TForm1::Timer1)},
            {"label1", field(&TForm1::Label1)},           {"n2", field(&TForm1::N2)},
            {"n3", field(&TForm1::N3)},                   {"n4", field(&TForm1::N4)},
            {"n5", field(&TForm1::N5)},                   {"n8", field(&TForm1::N8)},
        };
        return t;
    }();
    return &p;
}

}  // namespace vcl
