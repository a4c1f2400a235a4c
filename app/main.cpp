// Velmora: a wristwatch on the desktop.
#include "app/Unit1.h"
#include "app/Unit2.h"

int main() {
    vcl::TApplication app;
    app.Initialize();
    app.Title = "Velmora";
    try {
        app.CreateForm(vcl::Form1);
        app.CreateForm(vcl::Form2);
    } catch (const std::exception& e) {
        app.ShowException(e);  // a broken description: nothing to show
        return 1;
    }
    app.Run();
    return 0;
}
