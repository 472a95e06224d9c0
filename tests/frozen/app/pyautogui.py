"""Screen automation: imported by Tarvel, unused by the estimators."""

FAILSAFE = False
