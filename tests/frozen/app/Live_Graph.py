"""The host's statistics window: imported by Tarvel, unused by the estimators."""
