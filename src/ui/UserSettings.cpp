/*
 * Finds the settings file, checks it before opening, and serves values either from it or from a
 * map in memory. The constructor makes that choice once: file_ stays null when the file is
 * refused, and each accessor tests it.
 */
#include "ui/UserSettings.h"

#include <QDir>
#include <QFileInfo>

namespace mnemora {

QString SettingsFilePath() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored like an unset one, as the XDG specification asks.
    if (config.isEmpty() || !QDir::isAbsolutePath(config)) config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/z80mnemora/mnemora.conf");
}

UserSettings& UserSettings::Current() {
    static std::unique_ptr<UserSettings> current;
    const QString path = SettingsFilePath();
    // A changed path replaces the object, so a reference kept from an earlier call would dangle.
    if (!current || current->path_ != path) current.reset(new UserSettings(path));
    return *current;
}

UserSettings::UserSettings(QString path) : path_(std::move(path)) {
    const QFileInfo file(path_);
    // A file that does not exist yet passes both checks, and QSettings creates it on the first
    // write.
    if (file.exists() && !file.isFile())
        problem_ = QStringLiteral("The settings file \"%1\" is not a regular file");
    else if (file.exists() && file.size() > kLargestFile)
        problem_ = QStringLiteral("The settings file \"%1\" is larger than a settings file can be");
    if (problem_.isEmpty()) {
        file_ = std::make_unique<QSettings>(path_, QSettings::IniFormat);
        return;
    }
    problem_ = problem_.arg(QDir::toNativeSeparators(file.absoluteFilePath())) +
               QStringLiteral("; it is neither read nor written, and the options are kept for this session only");
}

bool UserSettings::Contains(const QString& key) const { return file_ ? file_->contains(key) : session_.contains(key); }

QVariant UserSettings::Value(const QString& key, const QVariant& fallback) const {
    return file_ ? file_->value(key, fallback) : session_.value(key, fallback);
}

void UserSettings::SetValue(const QString& key, const QVariant& value) {
    if (file_)
        file_->setValue(key, value);
    else
        session_.insert(key, value);
}

void UserSettings::Sync() {
    if (file_) file_->sync();
}

}  // namespace mnemora
