#include "dialogs/about_dialog.h"

#include "core/settings.h"
#include "dialogs/setup_dialog.h"
#include "platform/help.h"
#include "platform/screen.h"
#include "resources/help_table.h"
#include "resources/templates_setup.h"

namespace quillo {

AboutDialog::AboutDialog(QWidget* owner) : Dialog(AboutDialogTemplate, owner) {}

void AboutDialog::initDialog() {
    centre();
    // The note speaks only on a display of 256 colours or fewer; emptied
    // here, relabelling leaves it empty.
    if (DeepColour != 0) setItemText(IdAboutColourNote, QString());
    relabel(AppSettings.language);
}

// The language may have changed in the setup dialog opened from here.
void AboutDialog::activated(bool) { relabel(AppSettings.language); }

void AboutDialog::command(int id) {
    switch (id) {
    case IdAboutHelpContents: showHelpContents(); break;
    case IdAboutGettingStarted: showHelpPage(gettingStartedPage(AppSettings.language)); break;
    case IdAboutSetup: {
        SetupDialog setup(this);
        setup.run();
        // Also when the window system gives the activation elsewhere.
        relabel(AppSettings.language);
        break;
    }
    case DidOk: dismiss(1); break;
    default: break;  // Escape and everything else are ignored
    }
}

void runAboutDialog(QWidget* owner) {
    AboutDialog about(owner);
    about.run();
}

}  // namespace quillo
