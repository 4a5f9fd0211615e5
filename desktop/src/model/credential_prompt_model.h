#pragma once

#include <QStringList>

#include "model/sheet_model.h"
#include "presenters/credential_prompt.h"

namespace ombrivale::desktop {

// The credential prompt shown before a connection, open while the snapshot carries one. Its fields
// are "username", "domain" and "password".
class CredentialPromptModel : public ombrivale::desktop::SheetModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(CredentialPrompt)
    Q_PROPERTY(bool open READ open NOTIFY changed)
    // Why the prompt opened again, or empty.
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // What the prompt offers of the stored credentials.
    Q_PROPERTY(ombrivale::desktop::CredentialPromptModel::Stored stored READ stored NOTIFY changed)
    Q_PROPERTY(QStringList pickerLabels READ picker_labels NOTIFY changed)
    // -1 when the chosen credential is not listed.
    Q_PROPERTY(int pickerIndex READ picker_index NOTIFY changed)
    Q_PROPERTY(bool typedFields READ typed_fields NOTIFY changed)
    // The keyboard starts on the password rather than the user name.
    Q_PROPERTY(bool startsOnPassword READ starts_on_password NOTIFY changed)
    Q_PROPERTY(bool passwordInvalid READ password_invalid NOTIFY changed)
    Q_PROPERTY(bool storeToggle READ store_toggle NOTIFY changed)
    Q_PROPERTY(QString storeLabel READ store_label NOTIFY changed)
    Q_PROPERTY(bool store READ store NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ can_submit NOTIFY changed)

public:
    // The stored credentials on their way, a picker of them, or nothing to pick from.
    enum class Stored { Loading, Picker, Nothing };
    Q_ENUM(Stored)

    explicit CredentialPromptModel(QObject* parent = nullptr);

    bool open() const { return dialog() != nullptr; }
    QString error() const;
    Stored stored() const;
    QStringList picker_labels() const;
    int picker_index() const;
    bool typed_fields() const;
    bool starts_on_password() const { return look().starts_on_password; }
    bool password_invalid() const { return look().password_invalid; }
    bool store_toggle() const;
    QString store_label() const;
    bool store() const;
    bool can_submit() const;

    // The user chose the picker's row at `index`.
    Q_INVOKABLE void choose(int index);
    Q_INVOKABLE void storeToggled(bool store);
    // Closes the prompt and opens the credentials manager.
    Q_INVOKABLE void manageCredentials();
    // The user dismissed the prompt (its cancel button or Escape).
    Q_INVOKABLE void cancel();
    // The submit button, or Return in a field: the engine acts only on a prompt it can submit.
    Q_INVOKABLE void submit();

private:
    const interface::CredentialDialog* dialog() const;
    PromptLook look() const;
};

}  // namespace ombrivale::desktop
