#include "shop/purchase_templates.h"

#include "ui/dialogue_string.h"
#include "ui/menu_templates.h"

void RegisterPurchaseTemplates(platform::World& world) {
    // Still to come: the offer's detail, the purchase and the wallet's warning.
    for (const char* name :
         {DialogueString::itemDetailDlg, DialogueString::buyDlg, DialogueString::warningBuyDlg}) {
        RegisterDialogueShell(world, name);
    }
}
