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
    // The note speaks only on a display of 256 colours or fewer.
    if (DeepColour != 0) setItemText(IdAboutColourNote, QString());
    relabelTexts();
}

void AboutDialog::relabelTexts() {
    const int language = AppSettings.language;
    for (const ControlTemplate& c : dialogTemplate().controls) {
        const bool relabelled = c.id == IdAboutNoWarranty || c.id == IdAboutOwnRisk || c.id == IdAboutHelpContents || c.id == IdAboutGettingStarted ||
                                c.id == IdAboutSetup || (c.id == IdAboutColourNote && DeepColour == 0);
        if (relabelled) setItemText(c.id, templateText(c.de, c.en, language));
    }
}

// The language may have changed in the setup dialog opened from here.
void AboutDialog::activated(bool) { relabelTexts(); }

void AboutDialog::command(int id) {
    switch (id) {
    case IdAboutHelpContents: showHelpContents(); break;
    case IdAboutGettingStarted: showHelpPage(gettingStartedPage(AppSettings.language)); break;
    case IdAboutSetup: {
        SetupDialog setup(this);
        setup.run();
        // Also when the window system gives the activation elsewhere.
        relabelTexts();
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
