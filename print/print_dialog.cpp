/*
 * Turns the user's choices into one call of the print job. initDialog sets the starting state,
 * command answers the buttons, and runPrintDialog hands the number given to dismiss back to its
 * caller. A printer is looked up only on Start and reaches the job through the global
 * PrinterTarget.
 */
#include "print/print_dialog.h"

#include "core/settings.h"
#include "platform/message_box.h"
#include "print/print_job.h"
#include "print/printer_choice.h"
#include "resources/templates_print.h"

namespace quillo {

PrintDialog::PrintDialog(QWidget* owner) : Dialog(PrintTemplate, owner) {
    for (const char* title : {PrintTemplate.titleDe, PrintTemplate.titleEn}) makeRoomForTitle(QString::fromUtf8(title));
}

void PrintDialog::initDialog() {
    centre();
    if (AppSettings.language == 1) relabel(1);
    setChecked(IdPrintDetailed, true);
}

void PrintDialog::command(int id) {
    switch (id) {
    case IdPrintStart: {
        // Stays 0 if no radio button is checked; printDays then gives no days.
        int range = 0;
        if (isChecked(IdPrintToday)) range = 1;
        if (isChecked(IdPrintWeek)) range = 2;
        if (isChecked(IdPrintMonth)) range = 3;
        const int detailed = isChecked(IdPrintDetailed) ? 1 : 0;
        PrinterDescription printer;
        const PrinterChoice choice = choosePrinter(spooler().list(), printer);
        if (choice != PrinterChoice::Found) {
            showError(ownerOf(this), printerChoiceMessage(choice));
            return;  // the dialog stays open with its choices
        }
        // Must be set before printEvents, which reads this global. That call returns nothing, so
        // the dialog ends with 1 even after a failed job.
        PrinterTarget = printer;
        printEvents(this, range, detailed);
        PrinterTarget = {};  // nothing of the spooler's outlives the job
        dismiss(1);
        break;
    }
    case IdPrintCancel: dismiss(2); break;
    default: break;
    }
}

int runPrintDialog(QWidget* owner) {
    PrintDialog dialog(owner);
    return dialog.run();
}

}  // namespace quillo
