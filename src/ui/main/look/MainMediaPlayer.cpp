#include "ui/main/look/MainMediaPlayer.h"

#include "platform/FileUrl.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

TMainMediaPlayer::TMainMediaPlayer()
{
    gMediaPlayer = this;
}

TMainMediaPlayer::~TMainMediaPlayer()
{
    if (gMediaPlayer == this)
        gMediaPlayer = nullptr;
}

void TMainMediaPlayer::Open()
{
    // Made at the first sound: a run that plays nothing never opens the
    // sound system.
    if (!m_player) {
        m_player = std::make_unique<QMediaPlayer>();
        m_player->setAudioOutput(new QAudioOutput(m_player.get()));
    }
    // The address keeps every byte of a name that is no UTF-8.
    m_player->setSource(QUrl::fromEncoded(platform::fileUrl(FileName)));
}

void TMainMediaPlayer::Play()
{
    if (m_player)
        m_player->play();
}

void TMainMediaPlayer::Stop()
{
    if (m_player)
        m_player->stop();
}

void TMainMediaPlayer::Close()
{
    if (m_player)
        m_player->setSource(QUrl());
}

TMPModes TMainMediaPlayer::Mode() const
{
    if (!m_player)
        return mpNotReady;
    switch (m_player->playbackState()) {
    case QMediaPlayer::PlayingState:
        return mpPlaying;
    case QMediaPlayer::PausedState:
        return mpPaused;
    case QMediaPlayer::StoppedState:
        break;
    }
    return m_player->source().isEmpty() ? mpNotReady : mpStopped;
}

std::unique_ptr<TMainOwned> MakeMainMediaPlayer(TfMain&)
{
    return std::make_unique<TMainMediaPlayer>();
}
