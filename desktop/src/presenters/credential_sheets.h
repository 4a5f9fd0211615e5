#pragma once

#include <string>

#include "interface/snapshot.h"
#include "presenters/text_ref.h"

// The change-password sheet and the sheet that imports or generates a key pair.
namespace ombrivale::desktop {

// "credentials.changePasswordDialog.title", naming the credential isolated from the sentence around it.
TextRef change_password_title(const interface::ChangePasswordDialog& dialog);

struct NewKeyLook {
    TextRef title;
    // The form's private key editor and passphrase field: only when pasting a key.
    bool paste_fields = false;
    TextRef submit;
    bool can_submit = false;
    // The service has answered: the public key to install on the host replaces the form.
    bool outcome = false;
    std::string public_key;

    bool operator==(const NewKeyLook&) const = default;
};

// The submit button waits for a user name that is more than white space and, when pasting, a
// private key; and it rests while a request is on its way.
NewKeyLook new_key_look(const interface::NewKeyDialog& dialog);

}  // namespace ombrivale::desktop
